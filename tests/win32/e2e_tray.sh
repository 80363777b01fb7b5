#!/usr/bin/env bash
# The tray icon: a left-button press on it hides a shown clock and shows a hidden one; a
# restarted taskbar (TaskbarCreated broadcast) gets it back. With no taskbar running, Wine keeps
# the icon in its "Wine System Tray" window.
# Usage: e2e_tray.sh tarnwell.exe taskbar_restart.exe
source "$(dirname "$0")/e2e_lib.sh"
taskbar_restart=${2:?usage: $0 tarnwell.exe taskbar_restart.exe}

write_ini "[wx]" "wx=400" "[wy]" "wy=400"
pointer 900 700
start_clock

tray=""
tray_found() {
  tray=$(xdotool search --name '^Wine System Tray$' 2>/dev/null | head -n 1)
  [ -n "$tray" ] && xwininfo -id "$tray" | grep -q 'Map State: IsViewable'
}
wait_for "the tray window" 20 tray_found
read -r tx ty th < <(xwininfo -id "$tray" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                                /^ *Height:/ {h=$2} END {print x, y, h}')
# The first icon sits in the first cell below the tray window's caption. Successive presses of
# a button land a few pixels apart: two at one spot within the double-click time would be a
# double click, whose second press (WM_LBUTTONDBLCLK, or WM_RBUTTONDBLCLK) does nothing.
ix=$((tx + 12)) iy=$((ty + th - 12))
press_icon() {
  pointer "$1" "$iy"
  xdotool click 1
}

press_icon $((ix - 4))
wait_for "hidden by a press on the icon" 10 unmapped
press_icon $((ix + 4))
wait_for "shown by the next press" 10 mapped
press_icon $((ix - 4))
wait_for "hidden again" 10 unmapped

# A right press opens the pop-up menu at the pointer, the clock hidden or not; its first item
# turns the second hand on, which the settings file keeps as -1.
menu=""
menu_found() {
  menu=$(xwininfo -root -tree | awk '/\(has no name\): \("tarnwell.exe"/ {print $1}' | while read -r w; do
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done | head -n 1)
  [ -n "$menu" ]
}
menu_gone() { ! menu_found; }
pointer $((ix - 4)) "$iy"
xdotool click 3
wait_for "the pop-up menu" 10 steadily menu_found
read -r mx my < <(xwininfo -id "$menu" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                            END {print x, y}')
pointer $((mx + 40)) $((my + 10))
xdotool click 1
wait_for "the menu closed" 10 menu_gone
wait_for "the second hand on in the settings file" 10 ini_has "seh=-1"
unmapped || fail "choosing from the menu showed the hidden clock"

# The taskbar restarts: it has forgotten the icon, and then it broadcasts TaskbarCreated. The
# icon comes back, and acts as before.
tray_gone() { ! tray_found; }
wine "$taskbar_restart" forget >>"$work/wine.log" 2>&1 || fail "the shell held no icon of the clock's to forget"
wait_for "the icon gone with the forgetful taskbar" 10 tray_gone
wine "$taskbar_restart" announce >>"$work/wine.log" 2>&1 || fail "TaskbarCreated could not be broadcast"
wait_for "the icon back after TaskbarCreated" 10 tray_found
read -r tx ty th < <(xwininfo -id "$tray" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                                /^ *Height:/ {h=$2} END {print x, y, h}')
ix=$((tx + 12)) iy=$((ty + th - 12))
press_icon $((ix - 4))
wait_for "shown by a press on the icon that came back" 10 mapped
press_icon $((ix + 4))
wait_for "hidden again by it" 10 unmapped

# "exit", the menu's last item, removes the icon and ends the program, writing nothing.
cp "$work/tarnwell.ini" "$work/before.ini"
pointer $((ix - 4)) "$iy"
xdotool click 3
wait_for "the pop-up menu again" 10 steadily menu_found
read -r mx my mh < <(xwininfo -id "$menu" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                                /^ *Height:/ {h=$2} END {print x, y, h}')
pointer $((mx + 40)) $((my + mh - 12))
xdotool click 1
program_ended() { ! kill -0 "$clock_pid" 2>/dev/null; }
wait_for "the program ended by exit" 15 program_ended
wait_for "the icon gone from the tray" 10 tray_gone
cmp -s "$work/before.ini" "$work/tarnwell.ini" || fail "exit wrote to the settings file"
echo "PASS: the tray icon's left button toggles the clock; its right button opens the menu, whose exit ends it;"
echo "      a restarted taskbar gets the icon back"
