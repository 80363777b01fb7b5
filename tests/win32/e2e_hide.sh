#!/usr/bin/env bash
# Hiding under the pointer: the window hides while the pointer is inside the hide zone (the
# columns wx + 1 to wx + 86 and rows wy + 1 to wy + 86 after startup) with Ctrl released, and
# comes back when the pointer leaves it or Ctrl is pressed.
source "$(dirname "$0")/e2e_lib.sh"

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
pointer 286 236
wait_for "hidden on column wx + 86" 10 unmapped
pointer 287 236
wait_for "back on column wx + 87" 10 mapped
pointer 244 236
wait_for "hidden on row wy + 86" 10 unmapped
pointer 244 237
wait_for "back on row wy + 87" 10 mapped
echo "PASS: hides under the pointer, back with Ctrl or when the pointer leaves; zone edges exact"
