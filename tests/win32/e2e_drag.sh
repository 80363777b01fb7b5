#!/usr/bin/env bash
# Moving the clock: with Ctrl held, a left-button drag of the face moves the window, and the
# new place is written to tarnwell.ini beside the program; the next start puts it there. The
# clock stays above the window the foreground goes back to.
source "$(dirname "$0")/e2e_lib.sh"

write_ini "[wx]" "wx=200" "[wy]" "wy=150"
pointer 700 600
start_notepad  # the window the user types in; the clock never takes the focus from it
start_clock
wait_for "the window at (200, 150)" 10 at_place 200 150

xdotool keydown ctrl
pointer 244 194
wait_for "the clock under the pointer while Ctrl is held" 10 steadily mapped
xdotool mousedown 1
for step in 1 2 3 4 5; do pointer $((244 + step * 20)) $((194 + step * 25)); done
wait_for "the window following the pointer" 10 at_place 300 275
xdotool mouseup 1
# The foreground goes back to Notepad, which Wine raises to the top of the display as it takes
# the keyboard: the clock, still shown under the pointer with Ctrl held, stays above it.
sleep 0.3
wait_for "the clock above Notepad after the drag" 2 steadily clock_above_notepad
xdotool keyup ctrl

wait_for "the new place in the settings file" 10 ini_has "wx=300"
wait_for "the new top in the settings file" 10 ini_has "wy=275"
ini_has "[wx]" || fail "no [wx] section"

# A negative place too: dragged partly past the screen's left and upper edges.
pointer 700 600
wait_for "shown after the drag" 10 mapped
xdotool keydown ctrl
pointer 344 319
wait_for "the clock under the pointer again" 10 steadily mapped
xdotool mousedown 1
for step in 1 2 3 4 5; do pointer $((344 - step * 66)) $((319 - step * 60)); done
wait_for "the window past the edges" 10 at_place -30 -25
xdotool mouseup 1
xdotool keyup ctrl
wait_for "the negative place in the settings file" 10 ini_has "wx=-30"
wait_for "the negative top in the settings file" 10 ini_has "wy=-25"

stop_clock
wait_for "the first clock gone" 10 no_clock_window
pointer 700 600
start_clock
# The next start shows the whole disc: at the nearest place on the screen, the file unchanged.
wait_for "the next start with the whole disc on the screen" 10 at_place 0 0
ini_has "wx=-30" && ini_has "wy=-25" || fail "the stored place was not kept"
echo "PASS: Ctrl+drag moves the clock and the place is kept in tarnwell.ini"
