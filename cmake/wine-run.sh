#!/bin/sh
# Runs a Windows test program under Wine (the first argument), its output going to a file of its
# own that is copied out once the program has ended. A Wine process that the program starts
# (the desktop's explorer.exe) can outlive it with the program's standard handles; on ctest's
# pipe it would keep ctest waiting for as long as it runs.
out=$(mktemp "${TMPDIR:-/tmp}/tarnwell-wine-run.XXXXXX") || exit 1
"$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
rm -f "$out"
exit $status
