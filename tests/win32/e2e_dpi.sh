#!/usr/bin/env bash
# The clock at the screen's DPI: Wine's system DPI (HKCU\Control Panel\Desktop\LogPixels, read
# at the program's start; Wine has no per-monitor DPI) at 192 gives a window of 176 x 176 real
# pixels at twice the stored place, cut to the ellipse in (2, 2)-(176, 176), the face drawn at
# that size (not the 1x face doubled), the hide zone at that size, and a drag that stores the
# place in logical pixels; at 96 the window is 88 x 88 again at the stored place.
source "$(dirname "$0")/e2e_lib.sh"

set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1

}
# The next test finds the prefix at 96, whatever happens here.
restore_dpi() {
  local status=$?
  set_dpi 96
  (exit $status)
  cleanup
}
trap restore_dpi EXIT

at_size() { [ "$(geometry)" = "$1 $2 $3 $3" ]; }

set_dpi 192
write_ini "[wx]" "wx=200" "[wy]" "wy=150"
pointer 900 800
start_notepad
start_clock
wait_for "the window at (400, 300), 176 x 176" 10 at_size 400 300 176
extents=$(xwininfo -id "$win" -shape | sed -n 's/^ *Window shape extents: *//p')
[ "$extents" = "173x173+2+2" ] || fail "shape extents are '$extents', not 173x173+2+2"

# The face at 2x: the weekday window's grey fills rows 134 to 147 of the face (67 to 73 at 1x),
# and of the 2 x 2 blocks across the bezel's outer edge on the row through the centre, some
# are not one colour (a doubled 1x face has none).
face_drawn_at_scale() {
  import -window root -crop 172x172+400+300 +repage "$work/face.png"
  local grey
  grey=$(convert "$work/face.png" -crop 172x14+0+134 +repage txt:- | grep -c '(217,217,217)' || true)
  [ "$grey" -ge 80 ] || return 1
  convert "$work/face.png" -crop 20x2+0+86 +repage txt:- >"$work/edge.txt"
  # Pixels at even and odd columns of the same pair that differ: the edge is drawn at 2x.
  awk -F'[,:() ]+' '/^[0-9]/ {v[$1","$2]=$4+$5+$6}
       END {for (x = 0; x < 20; x += 2) if (v[x",0"] != v[(x+1)",0"] || v[x",0"] != v[x",1"]) n++; exit !(n >= 2)}' \
    "$work/edge.txt"
}
wait_for "the face drawn at 176 x 176" 10 face_drawn_at_scale
[ -z "${TARNWELL_DPI_SHOT:-}" ] || cp "$work/face.png" "$TARNWELL_DPI_SHOT"  # to look at

# The hide zone at 2x: columns 401 to 573 (wx + 1 to wx + 173).
pointer 572 388
wait_for "hidden with the pointer at wx + 172" 10 unmapped
pointer 574 388
wait_for "shown with the pointer at wx + 174" 10 mapped

# A drag at 2x by (100, 50) real pixels stores (200 + 50, 150 + 25) logical pixels.
xdotool keydown ctrl
pointer 488 388
wait_for "the clock under the pointer while Ctrl is held" 10 steadily mapped
xdotool mousedown 1
for step in 1 2 3 4 5; do pointer $((488 + step * 20)) $((388 + step * 10)); done
wait_for "the window following the pointer" 10 at_size 500 350 176
xdotool mouseup 1
xdotool keyup ctrl
wait_for "the new place in logical pixels" 10 ini_has "wx=250"
wait_for "the new top in logical pixels" 10 ini_has "wy=175"

# At 96 DPI the same file puts the 88 x 88 clock at (250, 175).
stop_clock
wait_for "the clock gone" 10 no_clock_window
set_dpi 96
pointer 900 800
start_clock
wait_for "the window at (250, 175), 88 x 88" 10 at_size 250 175 88
extents=$(xwininfo -id "$win" -shape | sed -n 's/^ *Window shape extents: *//p')
[ "$extents" = "86x86+1+1" ] || fail "shape extents at 96 DPI are '$extents', not 86x86+1+1"
echo "PASS: 176 x 176 at 192 DPI with the face, zone and drag at 2x; 88 x 88 at 96 DPI"
