# Shared steps of the end-to-end tests of tarnwell.exe under Wine, sourced by each e2e_*.sh.
# They run in the display, Wine prefix and wineserver that scripts/wine-ctest sets up, one at a
# time (ctest's resource lock), each with the program copied into a folder of its own with its
# own tarnwell.ini beside it. Every wait is for a condition, with a deadline.
set -euo pipefail

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "FAIL: no display or Wine prefix: run the Windows tests through scripts/wine-ctest BUILD_DIR" >&2
  exit 1
fi
for tool in wine xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

exe=${1:?usage: $0 path/to/tarnwell.exe}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-e2e.XXXXXX")
clock_pid=""
win=""
notepad_pid=""
# Where this test's part of scripts/wine-ctest's record of X requests begins.
recorded_from=$(($(wc -l <"${TARNWELL_XRECORD_LOG:-/dev/null}" 2>/dev/null || echo 0) + 1))
notepad=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# within SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds (status 0) or SECONDS
# have passed (status 1).
within() {
  local deadline=$(($(date +%s%N) + $1 * 1000000000))
  shift
  until "$@"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# wait_for WHAT SECONDS COMMAND...: the same, and the test fails when SECONDS pass first.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  within "$seconds" "$@" || fail "timed out after ${seconds}s waiting for: $what"
}

# steadily COMMAND...: COMMAND holds now and at every check (every 50 ms) for 0.3 s more, as
# what a user sees before acting on it: the clock that the pointer just came onto with Ctrl held
# can still hide until Ctrl's press has reached it (under Wine it comes through the program that
# has the keyboard), and a menu just mapped takes its clicks once its loop runs.
steadily() {
  local until=$(($(date +%s%N) + 300000000))
  "$@" || return 1
  while [ "$(date +%s%N)" -lt "$until" ]; do
    sleep 0.05
    "$@" || return 1
  done
}

no_clock_window() { [ -z "$(xdotool search --name '^tarnwell$' 2>/dev/null)" ]; }

stop_clock() {
  if [ -n "$clock_pid" ]; then
    kill "$clock_pid" 2>/dev/null || true
    wait "$clock_pid" 2>/dev/null || true
    clock_pid=""
  fi
  win=""
}

cleanup() {
  local status=$?
  if [ $status -ne 0 ]; then
    # What the display showed, for the one who reads the failure.
    local shot="${TMPDIR:-/tmp}/$(basename "$0" .sh)-failure.png"
    import -window root "$shot" 2>/dev/null && echo "--- screenshot: $shot" >&2
    echo "--- named windows, top first, with their map state and the keyboard focus:" >&2
    describe_windows >&2 || true
    python3 "$(dirname "$0")/../e2e/pointer_state.py" >&2 || true
    if declare -F describe_failure >/dev/null; then describe_failure >&2; fi
    if [ -s "${TARNWELL_XRECORD_LOG:-}" ]; then
      printf -- '--- the last map, restack and focus requests of this test (clock 0x%x, Notepad 0x%x):\n' \
        "${win:-0}" "${notepad:-0}" >&2
      tail -n +"$recorded_from" "$TARNWELL_XRECORD_LOG" | tail -n 80 >&2
    fi
  fi
  # No key or button left held for the next test.
  xdotool keyup ctrl 2>/dev/null || true
  local button
  for button in 1 2 3; do xdotool mouseup "$button" 2>/dev/null || true; done
  stop_clock
  if [ -n "$notepad_pid" ]; then
    kill "$notepad_pid" 2>/dev/null || true
    wait "$notepad_pid" 2>/dev/null || true
  fi
  # The next test starts with no clock window left on the display: a clock that outlived its
  # end (one that a failed step left with a box of its own open) is ended by force.
  if ! within 10 no_clock_window; then
    local w p
    for w in $(xdotool search --name '^tarnwell$' 2>/dev/null); do
      p=$(xdotool getwindowpid "$w" 2>/dev/null) && kill -9 "$p" 2>/dev/null
    done
    within 10 no_clock_window || true
  fi
  if [ $status -ne 0 ] && [ -f "$work/wine.log" ]; then
    echo "--- Wine's output:" >&2
    tail -n 20 "$work/wine.log" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# describe_windows: the named top-level windows, top first, each with its map state, and the
# window holding the keyboard focus.
describe_windows() {
  local w
  xwininfo -root -children 2>/dev/null | awk '/^ +0x/ && !/has no name/ {print}' | while read -r w; do
    echo "     $w  $(xwininfo -id "${w%% *}" 2>/dev/null | sed -n 's/^ *Map State: //p')"
  done
  printf '     focus: 0x%x\n' "$(xdotool getwindowfocus 2>/dev/null || echo 0)"
}

# write_ini LINE...: the settings file beside the program, one line each, with CR LF.
write_ini() {
  : >"$work/tarnwell.ini"
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >>"$work/tarnwell.ini"; done
}

ini_has() { tr -d '\r' <"$work/tarnwell.ini" 2>/dev/null | grep -qxF "$1"; }

# start_clock: starts the program in the test's folder and waits until its window is mapped.
# The program is copied there once: Wine maps a running program from its file, so a copy over
# it (another start in the same folder) would change the code under the running clock.
start_clock() {
  [ -f "$work/tarnwell.exe" ] || cp "$exe" "$work/tarnwell.exe"
  # Wine's own errors go to the log too: a start that Wine itself ended says why on failure.
  (cd "$work" && WINEDEBUG=-all,err+all exec wine "$work/tarnwell.exe") >"$work/wine.log" 2>&1 &
  clock_pid=$!
  wait_for "the clock window" 30 clock_window_found
  wait_for "the clock window to be shown" 10 mapped
}

clock_window_found() {
  if ! kill -0 "$clock_pid" 2>/dev/null; then
    local status=0
    wait "$clock_pid" || status=$?
    clock_pid=""
    fail "the clock exited early, with status $status"
  fi
  win=$(xdotool search --name '^tarnwell$' 2>/dev/null | head -n 1)
  [ -n "$win" ]
}

map_state() { xwininfo -id "$win" | sed -n 's/^ *Map State: //p'; }
mapped() { [ "$(map_state)" = IsViewable ]; }
unmapped() { [ "$(map_state)" = IsUnMapped ]; }

# geometry: "X Y WIDTH HEIGHT" of the clock window on the screen.
geometry() {
  xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                              /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}
at_place() { [ "$(geometry)" = "$1 $2 88 88" ]; }

# The pointer at (x, y). GetCursorPos is stale until the pointer first moves after start, so
# every test moves it before relying on it.
pointer() { xdotool mousemove "$1" "$2"; }

# start_notepad: the user's own window, Wine's Notepad, started and holding the keyboard focus.
# Wine sees keys (Ctrl among them) only through the X focus on one of its windows.
start_notepad() {
  (cd "$work" && exec wine notepad) >"$work/notepad.log" 2>&1 &
  notepad_pid=$!
  wait_for "Notepad's window" 30 notepad_found
  wait_for "Notepad shown" 10 notepad_mapped
  wait_for "the keyboard focus in Notepad" 10 focus_in_notepad
}
notepad_found() {
  notepad=$(xdotool search --name 'Notepad$' 2>/dev/null | head -n 1)
  [ -n "$notepad" ]
}
notepad_mapped() { xwininfo -id "$notepad" 2>/dev/null | grep -q 'Map State: IsViewable'; }
focus_in_notepad() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$notepad" ]; }
# The clock's window above Notepad's in the display's stack (xwininfo lists the top first).
clock_above_notepad() {
  local w
  for w in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    [ $((w)) = $((win)) ] && return 0
    [ $((w)) = $((notepad)) ] && return 1
  done
  return 1
}

# type_keys TEXT: types TEXT, then waits until Notepad holds all that was typed so far, read
# through the clipboard: Ctrl+A Ctrl+C copies it (Ctrl+End then drops the selection, so the next
# keys add to the text), and Wine hands the copy to the X clipboard a moment later.
typed=""
notepad_text() { timeout 2 xclip -o -selection clipboard 2>/dev/null; }
clipboard_holds_typed() { [ "$(notepad_text)" = "$typed" ]; }
holds_typed() {
  xdotool key ctrl+a ctrl+c ctrl+End
  within 1 clipboard_holds_typed
}
type_keys() {
  command -v xclip >/dev/null || fail "xclip is missing"
  xdotool type --delay 20 "$1"
  typed+=$1
  wait_for "Notepad holding '$typed'" 10 holds_typed
}

# A box of the clock's (box_found finds it and sets $box) dismissed by Return. The box takes the
# foreground, and with it the keys, once it is on the screen: Return goes to it
# only then, as a user's key after seeing it. Wine asks the X server for the focus of a window
# that no window manager keeps with a time of its own reckoning, and the server ignores a request
# it finds out of date: on a slow machine the box may then stand in front without the keys. As a
# user would, the test then clicks on it (beside the text, away from its button) first.
box_has_keys() { box_found && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; }

dismiss_box() {
  if ! within 3 box_has_keys; then
    echo "the box has no keyboard focus after 3 s: clicking on it" >&2
    read -r bx by bh < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x=$4}
                         /Absolute upper-left Y/ {y=$4} /^ *Height:/ {h=$2} END {print x, y, h}')
    xdotool mousemove $((bx + 6)) $((by + bh / 2)) click 1
    pointer 900 700
  fi
  wait_for "the keyboard focus in the box" 10 box_has_keys
  xdotool key Return
  wait_for "the box closed by Return" 10 box_gone
}
