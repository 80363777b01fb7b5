#!/usr/bin/env bash
# The Linux program installed as users get it, tested as a user who may not write there:
#   1. cmake --install into a prefix owned by root: the files in their places, the desktop entry
#      clean under desktop-file-validate, the AppStream metadata under appstreamcli validate;
#      then, as an unprivileged user (made with useradd when missing), the e2e cases of
#      tests/e2e/install_test.py (settings in ~/.config/tarnwell seeded from the file beside the
#      program, a portable copy in a folder of any name, the menu entry's Exec line).
#   2. cpack -G DEB: the package installs with apt-get install ./tarnwell_*.deb, starts from its
#      menu entry and keeps a user's settings; removed, it leaves them.
# Needs root (CI runs as root). Usage: tests/install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root, to install into a root-owned prefix and to install the package"
for tool in desktop-file-validate appstreamcli man useradd setpriv cpack dpkg-deb apt-get python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

user=tarnwell-e2e
id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-install.XXXXXX")
chmod 755 "$scratch"
package_installed=""
cleanup() {
  [ -n "$package_installed" ] && apt-get remove -y -q tarnwell >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT

# The e2e scripts where the user can read them.
mkdir "$scratch/e2e"
cp "$src"/tests/e2e/*.py "$scratch/e2e/"
chmod -R a+rX "$scratch/e2e"
# as_user HOME COMMAND...: runs COMMAND as the unprivileged user, with HOME.
as_user() {
  local home=$1
  shift
  setpriv --reuid="$user" --regid="$user" --clear-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$home" TMPDIR=/tmp "$@"
}

# ---- 1. cmake --install ----
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tarnwell share/applications/tarnwell.desktop share/man/man1/tarnwell.1.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarnwell.png"
  [ "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$icon")" = "$size $size" ] ||
    fail "$icon is not a ${size}x${size} PNG"
done
desktop-file-validate "$prefix/share/applications/tarnwell.desktop" || fail "desktop-file-validate"
man_warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tarnwell.1.gz" 2>&1 >/dev/null) || fail "man cannot show tarnwell.1"
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata"
appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli validate"
# The installed program's folder is root's; a tarnwell.ini beside it (an administrator's
# defaults) is where the user's file starts from.
printf '[wx]\r\nwx=300\r\n[wy]\r\nwy=300\r\n[timer]\r\nct2=8\r\n' >"$prefix/bin/tarnwell.ini"
chown -R root:root "$prefix"
chmod -R go-w "$prefix"
as_user /nonexistent python3 "$scratch/e2e/install_test.py" "$prefix/bin/tarnwell"

# ---- 2. the Debian package ----
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >/dev/null)
debs=("$scratch"/deb/tarnwell_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package"
dpkg-deb -f "${debs[0]}" Depends | grep -q libqt6widgets6 || fail "the package's dependencies name no Qt: $(dpkg-deb -f "${debs[0]}" Depends)"
chmod 644 "${debs[0]}"
export DEBIAN_FRONTEND=noninteractive
package_installed=yes
apt-get install -y -q --no-install-recommends "${debs[0]}" >/dev/null || fail "apt-get install ${debs[0]}"
[ "$(/usr/bin/tarnwell --version)" = "tarnwell $(dpkg-deb -f "${debs[0]}" Version)" ] || fail "the installed --version"
home="$scratch/home"
mkdir -p "$home"
chown "$user:$user" "$home"
as_user "$home" env TARNWELL_E2E_HOME="$home" python3 "$scratch/e2e/install_test.py" /usr/bin/tarnwell \
  installed_saves_to_the_users_config the_menu_entry_starts_the_clock
settings="$home/.config/tarnwell/tarnwell.ini"
[ -f "$settings" ] || fail "no user's settings after the run"
before=$(md5sum <"$settings")
apt-get remove -y -q tarnwell >/dev/null || fail "apt-get remove tarnwell"
package_installed=""
[ ! -e /usr/bin/tarnwell ] || fail "/usr/bin/tarnwell stayed after the removal"
[ "$(md5sum <"$settings")" = "$before" ] || fail "the removal changed the user's settings"
echo "PASS: installed, validated, run by a user, packaged, installed with apt and removed"
