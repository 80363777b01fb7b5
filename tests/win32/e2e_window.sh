#!/usr/bin/env bash
# The clock window: at the place the settings file gives, 88 x 88, cut to the ellipse inscribed
# in (1, 1)-(88, 88), above everything without a window manager's help, and showing the face
# the right way up (the weekday and date windows at 6 o'clock).
source "$(dirname "$0")/e2e_lib.sh"

write_ini "[wx]" "wx=321" "[wy]" "wy=234"
pointer 900 700
start_clock

wait_for "the window at (321, 234), 88 x 88" 10 at_place 321 234
extents=$(xwininfo -id "$win" -shape | sed -n 's/^ *Window shape extents: *//p')
[ "$extents" = "86x86+1+1" ] || fail "shape extents are '$extents', not 86x86+1+1"
xwininfo -id "$win" | grep -q 'Override Redirect State: yes' || fail "the window is managed, not override-redirect"

# The weekday window's grey (217, 217, 217) fills rows 67 to 73 of the face, and no pixel of
# the upper part of the face has it.
face_has_weekday_grey() {
  local lower upper
  import -window root -crop 86x9+$((321))+$((234 + 66)) +repage "$work/lower.png"
  import -window root -crop 86x9+$((321))+$((234 + 11)) +repage "$work/upper.png"
  lower=$(convert "$work/lower.png" txt:- | grep -c '(217,217,217)' || true)
  upper=$(convert "$work/upper.png" txt:- | grep -c '(217,217,217)' || true)
  [ "$lower" -ge 20 ] && [ "$upper" -eq 0 ]
}
wait_for "the face drawn the right way up" 10 face_has_weekday_grey
echo "PASS: window at (321, 234), 88 x 88, shape 86x86+1+1, face shown"
