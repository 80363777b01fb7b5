#!/usr/bin/env bash
# An alarm that is on announces itself in its minute with a box titled "quenby dravo Timer":
# slot 1, set to the minute of the start, at the first tick; slot 2, set to the coming minute,
# when that minute begins and not before. Return dismisses a box; then the window the user was
# typing in (Notepad) has the keyboard again, and Alt+F4 is Notepad's, never the clock's.
source "$(dirname "$0")/e2e_lib.sh"
describe_failure() { echo "--- Notepad holds: '$(notepad_text)'"; }

box=""
box_found() {
  box=$(xdotool search --name '^quenby dravo Timer$' 2>/dev/null | head -n 1)
  [ -n "$box" ] && xwininfo -id "$box" | grep -q 'Map State: IsViewable'
}
box_gone() { ! box_found; }


# Not in the last seconds of a minute: slot 1 must still be due when the clock starts.
second_ok() { [ "$(date +%-S)" -lt 50 ]; }
wait_for "a minute with time to start in" 15 second_ok
now_h=$(date +%-H) now_m=$(date +%-M)
next_h=$(date -d '+1 minute' +%-H) next_m=$(date -d '+1 minute' +%-M)
write_ini "[wx]" "wx=60" "[wy]" "wy=60" "[timer]" \
  "cc1=1" "ct1=$now_h" "cm1=$now_m" "cc2=1" "ct2=$next_h" "cm2=$next_m" "cc3=0" "cc4=0"
pointer 900 700
start_notepad
type_keys "one "
start_clock

wait_for "the box of slot 1 ($now_h:$now_m)" 20 box_found
[ "$(date +%-M)" = "$now_m" ] || fail "the box of slot 1 came after its minute"
dismiss_box
wait_for "the keyboard back in Notepad after the box" 5 focus_in_notepad
type_keys "two"
xdotool key alt+F4
notepad_asks_or_gone() {
  ! kill -0 "$notepad_pid" 2>/dev/null || [ -n "$(xdotool search --name '^Notepad$' 2>/dev/null)" ]
}
wait_for "Notepad to take Alt+F4" 10 notepad_asks_or_gone
kill -0 "$clock_pid" 2>/dev/null || fail "Alt+F4 after the box closed the clock"

wait_for "the box of slot 2 in the coming minute ($next_h:$next_m)" 75 box_found
[ "$(date +%-M)" = "$next_m" ] || fail "the box of slot 2 came at minute $(date +%-M), not $next_m"
dismiss_box
kill -0 "$clock_pid" || fail "the clock ended with the box"
echo "PASS: alarms announced in their minute, the clock running on"
