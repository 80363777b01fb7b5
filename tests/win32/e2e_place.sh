#!/usr/bin/env bash
# Where the settings live: a clock in a folder whose name the ANSI code page cannot spell reads
# and saves tarnwell.ini beside itself; one whose tarnwell.ini is read-only, or whose folder
# cannot be written, saves to %APPDATA%\tarnwell\tarnwell.ini, which starts as a copy of the
# file beside the program, and leaves that file as it was.
source "$(dirname "$0")/e2e_lib.sh"
command -v winepath >/dev/null || fail "winepath is missing"
command -v chattr >/dev/null || fail "chattr is missing"

appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
[ -d "$appdata" ] || fail "no %APPDATA% folder: '$appdata'"
user_ini="$appdata/tarnwell/tarnwell.ini"
locked=""
finish() {
  local status=$?
  [ -n "$locked" ] && chattr -i "$locked" 2>/dev/null
  rm -rf "$appdata/tarnwell"
  (exit $status)
  cleanup
}
trap finish EXIT
rm -rf "$appdata/tarnwell"

# start_in DIR: the program copied into DIR and started there, until its window is shown.
start_in() {
  # Copied once (never over a running program: see start_clock).
  [ -f "$1/tarnwell.exe" ] || cp "$exe" "$1/tarnwell.exe" || fail "cannot copy the program to $1"
  (cd "$1" && exec wine "$1/tarnwell.exe") >"$work/wine.log" 2>&1 &
  clock_pid=$!
  wait_for "the clock window" 30 clock_window_found
  wait_for "the clock window to be shown" 10 mapped
}

# drag_by X Y DX DY: with Ctrl held, the face dragged from the clock at (X, Y) by (DX, DY).
drag_by() {
  pointer 700 600
  wait_for "the clock shown" 10 mapped
  xdotool keydown ctrl
  pointer $(($1 + 44)) $(($2 + 44))
  wait_for "the clock under the pointer while Ctrl is held" 10 steadily mapped
  xdotool mousedown 1
  for step in 1 2 3 4 5; do pointer $(($1 + 44 + step * $3 / 5)) $(($2 + 44 + step * $4 / 5)); done
  wait_for "the window following the pointer" 10 at_place $(($1 + $3)) $(($2 + $4))
  xdotool mouseup 1
  xdotool keyup ctrl
}

has_line() { tr -d '\r' <"$1" 2>/dev/null | grep -qxF "$2"; }
seed=$'[wx]\r\nwx=200\r\n[wy]\r\nwy=150\r\n[timer]\r\nct2=8\r\n'

# 1. A portable copy in "Uhr 日本 é": reads its file and saves beside itself.
dir="$work/Uhr 日本 é"
mkdir -p "$dir"
printf '%s' "$seed" >"$dir/tarnwell.ini"
pointer 700 600
start_in "$dir"
wait_for "the place read from the file beside the program" 10 at_place 200 150
drag_by 200 150 100 125
wait_for "the new place saved beside the program" 10 has_line "$dir/tarnwell.ini" "wx=300"
wait_for "the new top saved beside the program" 10 has_line "$dir/tarnwell.ini" "wy=275"
[ ! -e "$appdata/tarnwell" ] || fail "a portable copy made %APPDATA%\\tarnwell"
stop_clock
wait_for "the first clock gone" 10 no_clock_window

# 2. A read-only tarnwell.ini: the user's file starts as its copy and takes the save.
dir="$work/read-only file"
mkdir -p "$dir"
printf '%s' "$seed" >"$dir/tarnwell.ini"
chmod a-w "$dir/tarnwell.ini"
start_in "$dir"
wait_for "the place read from the read-only file" 10 at_place 200 150
drag_by 200 150 60 40
wait_for "the new place in the user's file" 10 has_line "$user_ini" "wx=260"
wait_for "the new top in the user's file" 10 has_line "$user_ini" "wy=190"
has_line "$user_ini" "ct2=8" || fail "the user's file is not a copy of the one beside the program"
cmp -s <(printf "%s" "$seed") "$dir/tarnwell.ini" || fail "the read-only file changed"
stop_clock
wait_for "the second clock gone" 10 no_clock_window
pointer 700 600
start_in "$dir"
wait_for "the next start at the place from the user's file" 10 at_place 260 190
stop_clock
wait_for "the third clock gone" 10 no_clock_window
rm -rf "$appdata/tarnwell"

# 3. A folder that cannot be written (immutable even for root), with no tarnwell.ini: the save
# goes to a new user's file.
dir="$work/locked folder"
mkdir -p "$dir"
cp "$exe" "$dir/tarnwell.exe"
chattr +i "$dir" || fail "cannot make $dir immutable (chattr +i)"
locked=$dir
! touch "$dir/probe" 2>/dev/null || fail "the immutable folder takes new files"
pointer 700 600
start_in "$dir"
wait_for "the clock at the default place" 10 at_place 50 50
drag_by 50 50 150 100
wait_for "the new place in the user's file" 10 has_line "$user_ini" "wx=200"
[ ! -e "$dir/tarnwell.ini" ] || fail "a file appeared in the locked folder"
stop_clock
wait_for "the fourth clock gone" 10 no_clock_window

# 4. Nowhere to save (the locked folder, and a file where %APPDATA%\tarnwell should be): the
# first failed save is said in a box, once a run.
rm -rf "$appdata/tarnwell"
echo "not a folder" >"$appdata/tarnwell"
box=""
box_found() {
  box=$(xdotool search --name '^tarnwell: settings not saved$' 2>/dev/null | head -n 1)
  [ -n "$box" ] && xwininfo -id "$box" | grep -q 'Map State: IsViewable'
}
box_gone() { ! box_found; }
pointer 700 600
start_in "$dir"
wait_for "the clock at the default place" 10 at_place 50 50
drag_by 50 50 100 100
wait_for "the box saying the settings are not saved" 10 box_found
dismiss_box
# Two more drags: the third moves only once the second's saves have run (or inside the box
# they would have opened), so a second box would be open by then.
drag_by 150 150 50 0
drag_by 200 150 50 0
box_gone || fail "a second box for a second failed save"
kill -0 "$clock_pid" || fail "the clock ended"
[ -f "$appdata/tarnwell" ] || fail "the file in the way changed"
echo "PASS: settings beside the program in any folder, else in %APPDATA%\\tarnwell, seeded from the program's; a failed save said once"
