#!/usr/bin/env bash
# The Linux program's command line, without any display: --version and --help, status 2 and a
# clear message for an unknown argument, and --autostart on|off writing and removing the
# session's autostart entry in $XDG_CONFIG_HOME/autostart (~/.config when unset), for a program
# in a folder with spaces and non-ASCII characters. The entry passes desktop-file-validate.
set -euo pipefail
exe=${1:?usage: $0 path/to/tarnwell}
command -v desktop-file-validate >/dev/null || { echo "FAIL: desktop-file-validate is missing" >&2; exit 1; }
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
echo "PASS: --version, --help, status 2, --autostart on|off"
