#!/usr/bin/env bash
# The Linux program's command line, without any display: --version and --help, status 2 and a
# clear message for an unknown argument, and --autostart on|off writing and removing the
# session's autostart entry in $XDG_CONFIG_HOME/autostart (~/.config when unset), for a program
# in a folder with spaces and non-ASCII characters. The entry passes desktop-file-validate, and
# the one written from a folder whose name holds % starts the program under `gio launch` and
# dex. A path that is not UTF-8 is refused; every failure says its real cause.
set -euo pipefail
exe=${1:?usage: $0 path/to/tarnwell}
for tool in desktop-file-validate gio dex; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME

dir="$work/Uhr 日本 \$é"
mkdir -p "$dir"
cp "$exe" "$dir/tarnwell"
prog="$dir/tarnwell"

out=$("$prog" --version) || fail "--version ended with status $?"
[[ "$out" =~ ^tarnwell\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$out'"
out=$(HOME="$work/home" "$prog" --help) || fail "--help ended with status $?"
grep -qF -- "--autostart on|off" <<<"$out" || fail "--help names no --autostart"
grep -qF "$work/home/.config/autostart/tarnwell.desktop" <<<"$out" || fail "--help names no autostart file"

for args in "--bogus" "--autostart maybe" "--autostart" "--version extra"; do
  status=0
  # shellcheck disable=SC2086
  "$prog" $args >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "'$args' ended with status $status, not 2"
  grep -q "^tarnwell: " "$work/err" || fail "'$args' said no clear word on stderr: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "'$args' printed on stdout"
done

# XDG_CONFIG_HOME set, then unset (~/.config).
for config in "$work/xdg config" ""; do
  home="$work/home"
  mkdir -p "$home"
  entry="${config:-$home/.config}/autostart/tarnwell.desktop"
  env HOME="$home" ${config:+XDG_CONFIG_HOME="$config"} "$prog" --autostart on >/dev/null || fail "--autostart on failed"
  [ -f "$entry" ] || fail "no autostart entry at $entry"
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  exec_line=$(grep '^Exec=' "$entry")
  [ "$exec_line" = "Exec=\"$work/Uhr 日本 \\\\\$é/tarnwell\"" ] || fail "the entry's $exec_line"
  env HOME="$home" ${config:+XDG_CONFIG_HOME="$config"} "$prog" --autostart off >/dev/null || fail "--autostart off failed"
  [ ! -e "$entry" ] || fail "--autostart off left $entry"
  env HOME="$home" ${config:+XDG_CONFIG_HOME="$config"} "$prog" --autostart off >/dev/null || fail "a second off failed"
  rm -rf "$home"
done

# Waits up to 10 s for a file to appear.
wait_file() {
  for _ in $(seq 200); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# A folder named with field codes: the entry starts the program under GLib's launcher and dex.
home="$work/home"
pct="$work/pct%d%%"
mkdir -p "$home" "$pct"
cp "$exe" "$pct/tarnwell"
entry="$home/.config/autostart/tarnwell.desktop"
HOME="$home" "$pct/tarnwell" --autostart on >/dev/null || fail "--autostart on from $pct failed"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry from $pct"
# The launchers start whatever stands at the program's path: here, a stand-in that says where it ran.
printf '#!/bin/sh\npwd > "%s/starting"\nmv "%s/starting" "%s/started"\n' "$work" "$work" "$work" >"$pct/tarnwell"
for launcher in "gio launch" dex; do
  rm -f "$work/started"
  # shellcheck disable=SC2086
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" $launcher "$entry" >"$work/out" 2>&1 || fail "$launcher: $(cat "$work/out")"
  wait_file "$work/started" || fail "$launcher did not start the program in $pct: $(cat "$work/out")"
  [ "$(head -n1 "$work/started")" = "$pct" ] || fail "$launcher ran in $(head -n1 "$work/started")"
done
rm -rf "$home"

# A folder whose name is not UTF-8 cannot be named in an entry: refused, with status 1.
latin="$work/caf"$'\xe9'
mkdir -p "$latin" "$home"
cp "$exe" "$latin/tarnwell"
status=0
HOME="$home" "$latin/tarnwell" --autostart on >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "--autostart on from a Latin-1 folder ended with status $status"
grep -qF "not valid UTF-8" "$work/err" || fail "the refusal of a Latin-1 folder: $(cat "$work/err")"
grep -qF 'caf\xE9' "$work/err" || fail "the refused path is not shown: $(cat "$work/err")"
[ ! -e "$home/.config/autostart" ] || fail "an entry was written for a Latin-1 folder"

# ~/.config/autostart is a file: the real cause, and "off" says truthfully that there was none.
mkdir -p "$home/.config"
: >"$home/.config/autostart"
status=0
HOME="$home" "$prog" --autostart on >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "--autostart on with a file in the folder's place ended with status $status"
grep -qF "Not a directory" "$work/err" || fail "--autostart on said: $(cat "$work/err")"
out=$(HOME="$home" "$prog" --autostart off) || fail "--autostart off failed"
[ "$out" = "tarnwell was not set to start with the session" ] || fail "--autostart off said: $out"
rm -rf "$home"
echo "PASS: --version, --help, status 2, --autostart on|off, launchers, refusals"
