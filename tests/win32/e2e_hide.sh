#!/usr/bin/env bash
# Hiding under the pointer: the window hides while the pointer is inside the hide zone (the
# columns wx + 1 to wx + 86 and rows wy + 1 to wy + 86 after startup) with Ctrl released, and
# comes back when the pointer leaves it or Ctrl is pressed: with the pointer warped (xdotool)
# and moved as a mouse moves it (XTEST motion). The window hears the pointer over its disc; the
# zone's corners beside the disc are seen only once it has come in over the disc.
source "$(dirname "$0")/e2e_lib.sh"
motion() { python3 "$(dirname "$0")/../e2e/xtest_move.py" "$@"; }

write_ini "[wx]" "wx=200" "[wy]" "wy=150"
pointer 700 600
start_notepad  # the window the user types in; the clock never takes the focus from it
start_clock
wait_for "the window at (200, 150)" 10 at_place 200 150

pointer 244 194
wait_for "hidden under the pointer" 10 unmapped
xdotool keydown ctrl
wait_for "back while Ctrl is held" 10 mapped
xdotool keyup ctrl
wait_for "hidden again once Ctrl is released" 10 unmapped
pointer 600 500
wait_for "back once the pointer has left" 10 mapped

# The zone's edges: column wx and column wx + 87 lie outside it, wx + 1 and wx + 86 inside.
pointer 201 194
wait_for "hidden on column wx + 1" 10 unmapped
pointer 200 194
wait_for "back on column wx" 10 mapped
pointer 286 194
wait_for "hidden on column wx + 86" 10 unmapped
pointer 287 194
wait_for "back on column wx + 87" 10 mapped
pointer 244 236
wait_for "hidden on row wy + 86" 10 unmapped
pointer 244 237
wait_for "back on row wy + 87" 10 mapped

# As a mouse moves: in over the disc and out again, twice, from and to other places.
for round in 1 2; do
  motion $((230 + round)) $((180 + round))
  wait_for "hidden with the pointer moved in (round $round)" 10 unmapped
  motion $((650 + round)) 500
  wait_for "back with the pointer moved out (round $round)" 10 mapped
done
# Ctrl with the pointer moved in: shown while held, hidden once released, back when it leaves.
motion 250 200
wait_for "hidden with the pointer moved in" 10 unmapped
xdotool keydown ctrl
wait_for "back while Ctrl is held (pointer moved in)" 10 mapped
xdotool keyup ctrl
wait_for "hidden again once Ctrl is released (pointer moved in)" 10 unmapped
# On into a corner of the zone beside the disc: the poll still has it there (Ctrl shows it,
# its release hides it), and moving out brings it back.
motion 204 154
xdotool keydown ctrl
wait_for "back while Ctrl is held in the corner" 10 mapped
xdotool keyup ctrl
wait_for "hidden in the corner once Ctrl is released" 10 unmapped
motion 600 520
wait_for "back with the pointer moved out of the corner" 10 mapped
echo "PASS: hides under the pointer, back with Ctrl or when the pointer leaves (warped and moved); zone edges exact"
