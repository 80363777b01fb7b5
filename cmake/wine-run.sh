#!/bin/sh
# Runs a Windows test program under Wine (the first argument), its output going to a file of its
# own that is copied out once the program has ended. A Wine process that the program starts
# (the desktop's explorer.exe) can outlive it with the program's standard handles; on ctest's
# pipe it would keep ctest waiting for as long as it runs.
out=$(mktemp "${TMPDIR:-/tmp}/tarnwell-wine-run.XXXXXX") || exit 1
"$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
# The test programs print unbuffered from their start: a failure with nothing printed came
# before the first test, in Wine or in the program's loading.
if [ $status -ne 0 ] && [ ! -s "$out" ]; then
  echo "wine-run: status $status with nothing printed: the program never came as far as its first test" >&2
fi
rm -f "$out"
exit $status
