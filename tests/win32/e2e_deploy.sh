#!/usr/bin/env bash
# The installer and the uninstaller as a deployment tool or Explorer starts them (no console, no
# standard handles, through detached.exe): the silent install /S /AUTOSTART ends by itself with
# status 0; a silent upgrade over a running installed clock ends that clock, replaces the program
# with the second build and starts the clock again; an upgrade that cannot replace the program
# ends with status 3 and leaves the clock running as it was; the silent uninstall with the clock
# running ends it and leaves no program behind.
# Usage: e2e_deploy.sh tarnwell.exe setup.exe second-setup.exe detached.exe
source "$(dirname "$0")/e2e_lib.sh"
setup=${2:?usage: $0 tarnwell.exe setup.exe second-setup.exe detached.exe}
second=${3:?usage: $0 tarnwell.exe setup.exe second-setup.exe detached.exe}
detached=${4:?usage: $0 tarnwell.exe setup.exe second-setup.exe detached.exe}
for f in "$setup" "$second" "$detached"; do [ -f "$f" ] || fail "missing: $f"; done
for tool in winepath chattr pgrep; do command -v "$tool" >/dev/null || fail "$tool is missing"; done

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
programs=$(winepath -u 'C:\Program Files\tarnwell' 2>/dev/null)
installed="$programs/tarnwell.exe"
locked=""
# PATTERN's processes in this test's Wine prefix only (other Wine runs on the machine have their
# own installed clocks and uninstallers).
ours() {
  local pid
  for pid in $(pgrep -f "$1" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
# The installed clocks: the installer starts them itself, so they are found by their program.
installed_clocks() { ours '^C:\\Program Files\\tarnwell\\tarnwell\.exe'; }
finish() {
  local status=$?
  [ -n "$locked" ] && chattr -i "$locked" 2>/dev/null
  local pid
  for pid in $(installed_clocks); do kill "$pid" 2>/dev/null || true; done
  if [ -f "$programs/uninstall.exe" ]; then
    wine "$programs/uninstall.exe" /S "_?=C:\\Program Files\\tarnwell" >/dev/null 2>&1 || true
  fi
  rm -rf "$programs"
  wine reg delete "$run_key" /v tarnwell /f >/dev/null 2>&1 || true
  (exit $status)
  cleanup
}
trap finish EXIT
rm -rf "$programs"

# detached SECONDS PROGRAM ARGS...: the program's status; 124 when it had not ended in time.
detached() {
  local seconds=$1 program
  program=$(winepath -w "$2" 2>/dev/null)
  shift 2
  local status=0
  wine "$detached" "$seconds" "$program" "$@" >>"$work/wine.log" 2>&1 </dev/null || status=$?
  return $status
}
expect_status() {
  local want=$1 what=$2 status=0
  shift 2
  detached "$@" || status=$?
  [ $status -ne 124 ] || fail "$what did not end by itself (a box is waiting?)"
  [ $status -eq "$want" ] || fail "$what ended with status $status, not $want"
}
# running PID: the process runs (a clock that ended may stay a zombie of Wine's for a while).
running() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [ -n "$state" ] && [[ $state != Z* ]]; }
one_installed_clock() { [ "$(installed_clocks | wc -l)" -eq 1 ]; }

# ---- the silent install, with the start with Windows ----
cp "$setup" "$work/setup.exe"
cp "$second" "$work/second-setup.exe"
expect_status 0 "the silent install /S /AUTOSTART" 60 "$work/setup.exe" /S /AUTOSTART
cmp -s "$exe" "$installed" || fail "the installed program is not the first build"
[ -f "$programs/tarnwell.installed" ] || fail "no mark of the installed copy"
[ "$(reg_value "$run_key" tarnwell)" = '"C:\Program Files\tarnwell\tarnwell.exe"' ] ||
  fail "the start with Windows: '$(reg_value "$run_key" tarnwell)'"

# ---- the upgrade over a running clock ----
write_ini "[wx]" "wx=300" "[wy]" "wy=200"  # a portable clock elsewhere: the upgrade leaves it alone
pointer 900 700
start_clock
portable_pid=$clock_pid
(cd "$work" && exec wine 'C:\Program Files\tarnwell\tarnwell.exe') >>"$work/wine.log" 2>&1 &
wait_for "the installed clock running" 30 one_installed_clock
old_clock=$(installed_clocks)
expect_status 0 "the silent upgrade" 60 "$work/second-setup.exe" /S
cmp -s "$programs/tarnwell.exe" "$(dirname "$second")/tarnwell.exe" || fail "the upgrade did not replace the program"
running "$old_clock" && fail "the clock of the first build still runs"
wait_for "the installed clock started again" 30 one_installed_clock
running "$portable_pid" || fail "the upgrade ended the clock of another folder"

# ---- an upgrade that cannot replace the program says so ----
chattr +i "$installed" || fail "cannot make the program immutable (chattr +i)"
locked=$installed
expect_status 3 "the upgrade that cannot replace the program" 60 "$work/setup.exe" /S
chattr -i "$installed"
locked=""
cmp -s "$programs/tarnwell.exe" "$(dirname "$second")/tarnwell.exe" || fail "the failed upgrade changed the program"
[ ! -e "$programs/tarnwell.exe.new" ] || fail "the failed upgrade left its new program behind"
wait_for "the installed clock running again after the failed upgrade" 30 one_installed_clock

# ---- the silent uninstall with the clock running ----
running_clock=$(installed_clocks)
expect_status 0 "the silent uninstall" 60 "$programs/uninstall.exe" /S
# The uninstaller runs on from a copy of itself in the temporary folder.
uninstalled() { [ ! -e "$programs" ] && [ -z "$(ours 'Un_[A-Z]\.exe')" ]; }
wait_for "the uninstall done, by itself" 30 uninstalled
running "$running_clock" && fail "the installed clock still runs after the uninstall"
[ -z "$(reg_value "$run_key" tarnwell)" ] || fail "the start with Windows stayed"
running "$portable_pid" || fail "the uninstall ended the clock of another folder"
echo "PASS: silent install, upgrade over a running clock (restarted), a failed upgrade's status, silent uninstall"
echo "      of a running clock; none waits on a box"
