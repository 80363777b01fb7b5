#!/usr/bin/env bash
# Where the clock stands and how many run: a stored place off the screen (wx=3000 on a screen
# 1280 wide) comes back with the whole disc on the screen and the hide zone on it, the file
# unchanged; a second start with the same settings file ends at once with status 0, showing
# the first clock again if the hide toggle had hidden it, and one clock and one tray icon stay.
source "$(dirname "$0")/e2e_lib.sh"

write_ini "[wx]" "wx=3000" "[wy]" "wy=300"
pointer 900 700
start_clock
wait_for "the window back on the screen at (1192, 300)" 10 at_place 1192 300
ini_has "wx=3000" || fail "the stored place was not kept"
pointer 1236 344
wait_for "hidden under the pointer where the clock now is" 10 unmapped
pointer 900 700
wait_for "back once the pointer has left" 10 mapped

tray=""
tray_found() {
  tray=$(xdotool search --name '^Wine System Tray$' 2>/dev/null | head -n 1)
  [ -n "$tray" ] && xwininfo -id "$tray" | grep -q 'Map State: IsViewable'
}
wait_for "the tray window" 20 tray_found
# The icons are drawn in the tray window, one cell of about 20 pixels each from its left:
# a cell holds an icon when it has dark pixels.
tray_icons() {
  local geometry cells=0 i dark
  geometry=$(xwininfo -id "$tray" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                          /^ *Height:/ {h=$2} END {print x, y, h}')
  read -r gx gy gh <<<"$geometry"
  import -window root -crop 160x20+"$gx"+$((gy + gh - 22)) +repage "$work/tray.png"
  for i in 0 1 2 3 4 5; do
    dark=$(convert "$work/tray.png" -crop 16x20+$((3 + i * 20))+0 +repage txt:- |
           awk -F'[(),]' 'NR > 1 && $2 + $3 + $4 < 200 {n++} END {print n + 0}')
    [ "$dark" -gt 10 ] && cells=$((cells + 1))
  done
  echo "$cells"
}
one_icon() { [ "$(tray_icons)" -eq 1 ]; }
wait_for "one icon in the tray" 10 one_icon

# Hidden with the tray icon's left press (the hide toggle), then a second start.
read -r tx ty th < <(xwininfo -id "$tray" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                                /^ *Height:/ {h=$2} END {print x, y, h}')
pointer $((tx + 12)) $((ty + th - 12))
xdotool click 1
wait_for "hidden by the hide toggle" 10 unmapped
pointer 900 700

# The same program in the same folder (start_clock put it there; not copied anew over the
# running one).
set +e
(cd "$work" && exec wine "$work/tarnwell.exe") >"$work/second.log" 2>&1
status=$?
set -e
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
wait_for "the first clock shown again" 10 mapped
kill -0 "$clock_pid" 2>/dev/null || fail "the first clock ended"
windows=$(xdotool search --name '^tarnwell$' 2>/dev/null | while read -r w; do
  xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done | wc -l)
[ "$windows" -eq 1 ] || fail "$windows clock windows are shown"
[ "$(tray_icons)" -eq 1 ] || fail "$(tray_icons) icons in the tray"

# A copy in another folder, with its own settings, runs beside it.
other=$(mktemp -d "$work/other.XXXXXX")
cp "$exe" "$other/tarnwell.exe"
printf '[wx]\r\nwx=100\r\n[wy]\r\nwy=100\r\n' >"$other/tarnwell.ini"
(cd "$other" && exec wine "$other/tarnwell.exe") >"$work/other.log" 2>&1 &
other_pid=$!
two_shown() {
  [ "$(xdotool search --name '^tarnwell$' 2>/dev/null | while read -r w; do
      xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done | wc -l)" -eq 2 ]
}
wait_for "the other folder's clock beside the first" 30 two_shown
two_icons() { [ "$(tray_icons)" -eq 2 ]; }
wait_for "the other clock's tray icon beside the first" 10 two_icons
kill "$other_pid" 2>/dev/null || true
wait "$other_pid" 2>/dev/null || true
echo "PASS: back on the screen from wx=3000, zone on it; a second start ends with 0, one clock, one icon"
