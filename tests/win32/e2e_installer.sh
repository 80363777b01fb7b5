#!/usr/bin/env bash
# The Windows distribution: the zip holds tarnwell.exe and its text; the NSIS installer, run
# silently (/S /AUTOSTART), puts the clock into Program Files with a Start-menu shortcut, the
# start with Windows and an entry among the installed programs; the installed clock, in a folder
# it cannot write (as a standard user's Program Files), starts and saves to %APPDATA%, and so it
# does where it could write its folder (as an elevated clock), reading a tarnwell.ini that an
# earlier version left there as the seed; the zip's copy saves beside itself; the silent
# uninstaller removes the program, its shortcut, entry and start with Windows, and keeps the
# settings.
source "$(dirname "$0")/e2e_lib.sh"
setup=${2:?usage: $0 tarnwell.exe setup.exe zip}
zip=${3:?usage: $0 tarnwell.exe setup.exe zip}
for tool in winepath chattr python3; do command -v "$tool" >/dev/null || fail "$tool is missing"; done

# The zip: the program and the short text, in one folder.
listing=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
grep -qx 'tarnwell-[0-9.]*/tarnwell.exe' <<<"$listing" || fail "no tarnwell.exe in the zip: $listing"
grep -qx 'tarnwell-[0-9.]*/README.txt' <<<"$listing" || fail "no README.txt in the zip: $listing"
[ "$(wc -l <<<"$listing")" -eq 3 ] || fail "more than the folder, the program and its text in the zip: $listing"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tarnwell'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
unix_of() { winepath -u "$1" 2>/dev/null; }
appdata=$(unix_of "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
programs=$(unix_of 'C:\Program Files\tarnwell')
shortcut=$(unix_of 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\tarnwell.lnk')
user_ini="$appdata/tarnwell/tarnwell.ini"
locked=""
finish() {
  local status=$?
  [ -n "$locked" ] && chattr -i "$locked" 2>/dev/null
  if [ -f "$programs/uninstall.exe" ]; then wine "$programs/uninstall.exe" /S "_?=C:\\Program Files\\tarnwell" >/dev/null 2>&1; fi
  rm -rf "$programs" "$appdata/tarnwell"
  wine reg delete "$run_key" /v tarnwell /f >/dev/null 2>&1 || true
  (exit $status)
  cleanup
}
trap finish EXIT
rm -rf "$appdata/tarnwell"

# ---- the silent install ----
cp "$setup" "$work/setup.exe"
wine "$work/setup.exe" /S /AUTOSTART >"$work/wine.log" 2>&1 || fail "the installer ended with status $?"
for f in tarnwell.exe README.txt uninstall.exe; do [ -f "$programs/$f" ] || fail "not installed: $f"; done
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
[ "$(reg_value "$uninstall_key" DisplayName)" = tarnwell ] || fail "no entry among the installed programs"
[ "$(reg_value "$uninstall_key" UninstallString)" = '"C:\Program Files\tarnwell\uninstall.exe"' ] ||
  fail "the uninstall string: $(reg_value "$uninstall_key" UninstallString)"
[ "$(reg_value "$run_key" tarnwell)" = '"C:\Program Files\tarnwell\tarnwell.exe"' ] ||
  fail "the start with Windows: '$(reg_value "$run_key" tarnwell)'"
out=$(wine "$programs/tarnwell.exe" --version) || fail "the installed --version ended with $?"
[[ "$out" =~ ^tarnwell\ [0-9.]+$ ]] || fail "the installed --version printed '$out'"

# ---- the installed clock, where it may not write ----
chattr +i "$programs" || fail "cannot make $programs immutable (chattr +i)"
locked=$programs
pointer 700 600
(cd "$work" && exec wine "$programs/tarnwell.exe") >"$work/wine.log" 2>&1 &
clock_pid=$!
wait_for "the installed clock's window" 30 clock_window_found
wait_for "the installed clock shown" 10 mapped
wait_for "the clock at the default place" 10 at_place 50 50
xdotool keydown ctrl
pointer 94 94
wait_for "the clock under the pointer while Ctrl is held" 10 steadily mapped
xdotool mousedown 1
for step in 1 2 3 4 5; do pointer $((94 + step * 30)) $((94 + step * 20)); done
wait_for "the window following the pointer" 10 at_place 200 150
xdotool mouseup 1
xdotool keyup ctrl
has_line() { tr -d '\r' <"$1" 2>/dev/null | grep -qxF "$2"; }
wait_for "the place saved in %APPDATA%" 10 has_line "$user_ini" "wx=200"
stop_clock
wait_for "the installed clock gone" 10 no_clock_window
chattr -i "$programs"
locked=""
[ ! -e "$programs/tarnwell.ini" ] || fail "the installed clock wrote into Program Files"

# drag X Y: Ctrl + drag of the clock's face by (X, Y) from the place it stands at.
drag() {
  local x y
  read -r x y _ < <(geometry)
  xdotool keydown ctrl
  pointer $((x + 44)) $((y + 44))
  wait_for "the clock under the pointer while Ctrl is held" 10 steadily mapped
  xdotool mousedown 1
  for step in 1 2 3 4 5; do pointer $((x + 44 + $1 * step / 5)) $((y + 44 + $2 * step / 5)); done
  wait_for "the window following the pointer" 10 at_place $((x + $1)) $((y + $2))
  xdotool mouseup 1
  xdotool keyup ctrl
  pointer 900 700
}

# ---- the installed clock where it could write (elevated), over an earlier version's file ----
rm -rf "$appdata/tarnwell"
printf '[wx]\r\nwx=300\r\n[wy]\r\nwy=260\r\n[timer]\r\nct2=8\r\n' >"$programs/tarnwell.ini"
cp "$programs/tarnwell.ini" "$work/earlier.ini"
(cd "$work" && exec wine 'C:\Program Files\tarnwell\tarnwell.exe') >"$work/wine.log" 2>&1 &
clock_pid=$!
wait_for "the installed clock's window" 30 clock_window_found
wait_for "the clock at the earlier version's place" 10 at_place 300 260
drag 60 40
wait_for "the place saved in %APPDATA%" 10 has_line "$user_ini" "wx=360"
has_line "$user_ini" "ct2=8" || fail "the earlier version's file was not the seed of %APPDATA%'s"
stop_clock
wait_for "the installed clock gone" 10 no_clock_window
cmp -s "$work/earlier.ini" "$programs/tarnwell.ini" || fail "the installed clock wrote into its folder"

# ---- the zip's copy keeps its settings beside itself ----
cp "$user_ini" "$work/user-before.ini"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/zip"
portable=$(ls -d "$work"/zip/tarnwell-*)
(cd "$work" && exec wine "$portable/tarnwell.exe") >"$work/wine.log" 2>&1 &
clock_pid=$!
wait_for "the zip copy's window" 30 clock_window_found
wait_for "the zip copy at the default place" 10 at_place 50 50
drag 150 100
wait_for "the zip copy's place saved beside it" 10 has_line "$portable/tarnwell.ini" "wx=200"
stop_clock
wait_for "the zip copy gone" 10 no_clock_window
cmp -s "$work/user-before.ini" "$user_ini" || fail "the zip copy wrote into %APPDATA%"

# ---- the silent uninstall (it runs a copy of itself and returns at once) ----
wine "$programs/uninstall.exe" /S >>"$work/wine.log" 2>&1 || fail "the uninstaller ended with status $?"
gone() { [ ! -e "$programs/tarnwell.exe" ] && [ ! -e "$programs/uninstall.exe" ] && [ -z "$(reg_value "$uninstall_key" DisplayName)" ]; }
wait_for "the program and its entry removed" 30 gone
# The earlier version's tarnwell.ini is the user's: it stays, and the folder with it, alone.
[ "$(ls -A "$programs" 2>/dev/null)" = tarnwell.ini ] || fail "the program's folder holds: $(ls -A "$programs")"
cmp -s "$work/earlier.ini" "$programs/tarnwell.ini" || fail "the uninstaller changed the earlier version's file"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut stayed"
[ -z "$(reg_value "$run_key" tarnwell)" ] || fail "the start with Windows stayed"
has_line "$user_ini" "wx=360" || fail "the uninstaller took the user's settings"
echo "PASS: zip, silent install, installed clock saving to %APPDATA% (its folder writable or not, an earlier"
echo "      file the seed), the zip copy saving beside itself, silent uninstall keeping the settings"
