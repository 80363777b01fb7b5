#!/usr/bin/env bash
# The command line of tarnwell.exe: --version and --help print to the output it was started
# with, an unknown argument is named on the error output with status 2, and --autostart on|off
# sets and removes the start with Windows (HKCU ...\CurrentVersion\Run, value tarnwell) for the
# program where it is, quoted.
source "$(dirname "$0")/e2e_lib.sh"

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
finish() {
  local status=$?
  wine reg delete "$run_key" /v tarnwell /f >/dev/null 2>&1 || true
  (exit $status)
  cleanup
}
trap finish EXIT

dir="$work/My Clock"  # reg prints in the console code page: a plain name to compare
mkdir -p "$dir"
cp "$exe" "$dir/tarnwell.exe"
prog="$dir/tarnwell.exe"

out=$(wine "$prog" --version 2>"$work/err") || fail "--version ended with status $?"
[[ "$out" =~ ^tarnwell\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$out'"
out=$(wine "$prog" --help) || fail "--help ended with status $?"
grep -qF -- "--autostart on|off" <<<"$out" || fail "--help printed no --autostart: $out"

status=0
wine "$prog" --bogus >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown argument ended with status $status, not 2"
grep -qF "unknown argument '--bogus'" "$work/err" || fail "no clear message on stderr: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "an unknown argument printed on stdout"
no_clock_window || fail "a clock started for a command line"

run_value() { wine reg query "$run_key" /v tarnwell 2>/dev/null | tr -d '\r' | sed -n 's/^ *tarnwell *REG_SZ *//p'; }
wine reg delete "$run_key" /v tarnwell /f >/dev/null 2>&1 || true
wine "$prog" --autostart on >/dev/null || fail "--autostart on ended with status $?"
want="\"$(winepath -w "$prog")\""
[ "$(run_value)" = "$want" ] || fail "the Run value is '$(run_value)', not '$want'"
wine "$prog" --autostart off >/dev/null || fail "--autostart off ended with status $?"
[ -z "$(run_value)" ] || fail "the Run value stayed: $(run_value)"
wine "$prog" --autostart off >/dev/null || fail "a second --autostart off failed"
echo "PASS: --version, --help, status 2 for an unknown argument, --autostart on|off"
