#!/usr/bin/env bash
# The clock never takes the keyboard focus: the keys typed into the user's window (Notepad)
# before the clock starts, after it starts, after it hid under the pointer and came back, and
# after a Ctrl+drag and after the face's menu (which takes keys itself) all reach that window;
# Alt+F4 then closes Notepad, not the clock. (During the drag itself Wine's move loop holds the
# focus on the clock.)
source "$(dirname "$0")/e2e_lib.sh"

describe_failure() { echo "--- Notepad holds: '$(notepad_text)'"; }

write_ini "[wx]" "wx=600" "[wy]" "wy=500"
pointer 900 700
start_notepad
type_keys "one "

start_clock
wait_for "the window at (600, 500)" 10 at_place 600 500
focus_in_notepad || fail "the clock took the focus at start"
type_keys "two "

pointer 644 544
wait_for "hidden under the pointer" 10 unmapped
pointer 900 700
wait_for "back once the pointer has left" 10 mapped
focus_in_notepad || fail "the clock took the focus when it came back"
type_keys "three "

xdotool keydown ctrl
pointer 644 544
wait_for "the clock under the pointer while Ctrl is held" 10 steadily mapped
xdotool mousedown 1
for step in 1 2 3 4; do pointer $((644 + step * 10)) $((544 + step * 10)); done
wait_for "the window following the pointer" 10 at_place 640 540
xdotool mouseup 1
xdotool keyup ctrl
wait_for "the dragged place in the settings file" 10 ini_has "wx=640"
pointer 900 700
# Wine's move loop activates the window it moves; the clock hands the foreground back when
# the drag ends.
wait_for "the focus back in Notepad after the drag" 5 focus_in_notepad
type_keys "four "

# The face's menu (Ctrl + right button) takes keys: Down and Return choose its first item, the
# second hand, which the settings file keeps as -1; then the focus is Notepad's again. The
# pointer leaves the clock before Ctrl goes up, or the clock would hide under it, and its
# menu lose the keys with it.
menu=""
menu_found() {
  menu=$(xwininfo -root -tree | awk '/\(has no name\): \("tarnwell.exe"/ {print $1}' | while read -r w; do
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done | head -n 1)
  [ -n "$menu" ]
}
xdotool keydown ctrl
pointer 684 584
wait_for "the clock under the pointer while Ctrl is held" 10 steadily mapped
xdotool click 3
wait_for "the face's pop-up menu" 10 steadily menu_found
pointer 900 700
xdotool keyup ctrl
xdotool key Down Return
wait_for "the second hand turned on from the keyboard" 10 ini_has "seh=-1"
wait_for "the focus back in Notepad after the menu" 5 focus_in_notepad
type_keys "five"

# Alt+F4 goes to Notepad: it asks whether to save its text (or closes), and the clock runs on.
xdotool key alt+F4
notepad_asks_or_gone() {
  ! kill -0 "$notepad_pid" 2>/dev/null || [ -n "$(xdotool search --name '^Notepad$' 2>/dev/null)" ]
}
wait_for "Notepad to take Alt+F4" 10 notepad_asks_or_gone
kill -0 "$clock_pid" 2>/dev/null || fail "Alt+F4 closed the clock"
mapped || fail "the clock window went with Alt+F4"
echo "PASS: the keys stay with Notepad through the clock's start, hide, return and drag; Alt+F4 is Notepad's"
