#!/usr/bin/env python3
"""The installed Linux program, run by a user who may not write where it is installed.

argv: the installed tarnwell (PREFIX/bin/tarnwell), then optionally the names of cases. Run by
tests/install_test.sh as an unprivileged user. TARNWELL_E2E_HOME, when set, is the user's home
(kept after the test, to be looked at after the package's removal).

- A Ctrl+drag of the installed clock is saved in ~/.config/tarnwell/tarnwell.ini, which starts
  as a copy of the tarnwell.ini beside the program, and the next start is at the new place.
- A portable copy in a folder with spaces and non-ASCII characters saves beside itself.
- The desktop entry's Exec line starts the installed clock.
"""

import os
import shlex
import shutil
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drag_test import drag, saved_place  # noqa: E402
from harness import Clock, check, main, session_case, wait_for  # noqa: E402


def user_home(session):
    """The user's home: TARNWELL_E2E_HOME, else the session's own; XDG_CONFIG_HOME unset (~/.config)."""
    home = os.environ.get("TARNWELL_E2E_HOME") or session.env["HOME"]
    session.env["HOME"] = home
    session.env.pop("XDG_CONFIG_HOME", None)
    return home


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


@session_case()
def installed_saves_to_the_users_config(session, binary):
    home = user_home(session)
    folder = os.path.dirname(binary)
    check(not os.access(folder, os.W_OK), f"the user may write {folder}: run this as a user who may not")
    beside = os.path.join(folder, "tarnwell.ini")
    seed = read_bytes(beside) if os.path.exists(beside) else None
    user_ini = os.path.join(home, ".config", "tarnwell", "tarnwell.ini")
    check(not os.path.exists(user_ini), f"{user_ini} before the first start")

    clock = Clock(session, binary, folder=folder)
    start = (clock.info()["x"], clock.info()["y"])
    if seed is not None:
        check(start == (300, 300), f"the place from the file beside the program: {start}")
    check(not os.path.exists(user_ini), "the start wrote the user's file")
    target = drag(session, clock, (start[0] + 44, start[1] + 44), [(start[0] + 80, start[1] + 70), (start[0] + 144, start[1] + 104)])
    clock.ini_path = user_ini
    wait_for(lambda: saved_place(clock) == target, f"{user_ini} to hold {target}")
    text = read_bytes(user_ini)
    check(b"wx=%d\r\n" % target[0] in text, f"the user's file: {text!r}")
    if seed is not None:
        check(b"ct2=8\r\n" in text, f"the user's file is no copy of the one beside the program: {text!r}")
        check(read_bytes(beside) == seed, "the file beside the program changed")
    clock.stop()

    session.move_pointer(900, 700)  # out of the new place's hide zone
    again = Clock(session, binary, folder=folder)
    info = again.info()
    check((info["x"], info["y"]) == target, f"the window after a restart: {info}")


@session_case()
def portable_copy_in_a_folder_of_any_name(session, binary):
    home = user_home(session)
    folder = os.path.join(session.tmp, "Uhr 日本 é")
    os.makedirs(folder)
    clock = Clock(session, binary, folder=folder, ini="[wx]\nwx=200\n[wy]\nwy=200\n")
    check((clock.info()["x"], clock.info()["y"]) == (200, 200), "the place read beside the program")
    target = drag(session, clock, (244, 244), [(300, 280), (344, 324)])
    wait_for(lambda: saved_place(clock) == target, f"the file beside the program to hold {target}")
    check(not os.path.exists(os.path.join(home, ".config", "tarnwell")), "a portable copy made ~/.config/tarnwell")


@session_case()
def the_menu_entry_starts_the_clock(session, binary):
    user_home(session)
    prefix = os.path.dirname(os.path.dirname(binary))
    entry = os.path.join(prefix, "share", "applications", "tarnwell.desktop")
    with open(entry) as f:
        execs = [line[5:].strip() for line in f if line.startswith("Exec=")]
    check(len(execs) == 1, f"Exec lines in {entry}: {execs}")
    argv = shlex.split(execs[0])
    env = dict(session.env, PATH=os.path.dirname(binary) + ":" + session.env["PATH"])
    check(shutil.which(argv[0], path=env["PATH"]) == binary, f"Exec={execs[0]} is not {binary}")
    proc = session.spawn(argv, "menu-entry", env=env)

    def window():
        check(proc.poll() is None, f"the program from the menu entry ended with {proc.returncode}")
        return session.search(["--pid", str(proc.pid), "--name", "^tarnwell$"])

    wait_for(window, "the clock started from the menu entry")


if __name__ == "__main__":
    main([
        ("installed_saves_to_the_users_config", installed_saves_to_the_users_config),
        ("portable_copy_in_a_folder_of_any_name", portable_copy_in_a_folder_of_any_name),
        ("the_menu_entry_starts_the_clock", the_menu_entry_starts_the_clock),
    ])
