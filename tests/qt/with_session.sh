#!/bin/sh
# Runs a command under an Xvfb of its own (its display number comes back through -displayfd,
# once it is ready) and a session bus of its own: DISPLAY and DBUS_SESSION_BUS_ADDRESS set.
# Usage: with_session.sh COMMAND [ARG...]
set -eu
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
while [ ! -s "$dir/display" ]; do
  kill -0 "$server" 2>/dev/null || { cat "$dir/log" >&2; exit 1; }
  sleep 0.05
done
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
