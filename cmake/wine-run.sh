#!/bin/sh
# Runs a Windows test program under Wine (the first argument), its output going to a file of its
# own that is copied out once the program has ended. A Wine process that the program starts
# (the desktop's explorer.exe) can outlive it with the program's standard handles; on ctest's
# pipe it would keep ctest waiting for as long as it runs.
# A test program prints before its first test runs, unbuffered: one that failed having printed
# nothing at all was never started (Wine, at times, under load), and is run once more, saying so.
out=$(mktemp "${TMPDIR:-/tmp}/tarnwell-wine-run.XXXXXX") || exit 1
run() {
  "$@" >"$out" 2>&1 </dev/null
  status=$?
}
run "$@"
if [ $status -ne 0 ] && [ ! -s "$out" ]; then
  echo "wine-run: ended with status $status, having printed nothing: run once more" >&2
  run "$@"
fi
cat "$out"
rm -f "$out"
exit $status
