#!/usr/bin/env python3
"""The clock on a machine it shares with other users: another user's lock on its settings file
never freezes it (the face ticks, the menu opens, a drag moves it) and what was saved meanwhile
lands once the lock is free, the last place dropped among it; two copies of the program in two
folders the user cannot write are one clock, as they share the user's own settings file; a
folder that another user made where the runtime folder's fallback lies takes no claim away; a
seed file too large to be read is not copied. The other users are local users of the tests'
own (made with useradd when missing); the clocks of the last three cases run as one of them.
Needs root."""

import fcntl
import os
import pwd
import shutil
import signal
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, Failure, check, main, session_case, steadily, wait_for  # noqa: E402
from menu_test import WX, WY, menu_closed, open_from_face  # noqa: E402
from settings_file_test import Xtest  # noqa: E402

USER = "tarnwell-e2e"  # the clock's user where it is not root
OTHER = "tarnwell-other"  # the other user of the machine
OFFSET = 44  # presses land at the face's centre


def local_user(name):
    """The user's (uid, gid), made once as a system user without a home."""
    try:
        entry = pwd.getpwnam(name)
    except KeyError:
        # Another test may make the same user at the same moment: its user is as good.
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                        "/usr/sbin/nologin", name], check=False)
        entry = pwd.getpwnam(name)
    return entry.pw_uid, entry.pw_gid


def as_user(name, argv):
    uid, gid = local_user(name)
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups"] + argv


def lock_taken(path):
    """Whether some process holds a lock on the file."""
    with open(path, "rb") as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            return True
        fcntl.flock(f, fcntl.LOCK_UN)
        return False


def face(session, clock):
    """The clock's pixels on the screen, as one value to compare."""
    i = clock.info()
    shot = session.screenshot()
    return bytes(b for y in range(i["y"], i["y"] + 88) for x in range(i["x"], i["x"] + 88) for b in shot.at(x, y))


class UserClock(Clock):
    """The program as another user runs it: from `folder` (copied there unless it is), with the
    user's own home and configuration folder, and the session's display."""

    def __init__(self, session, binary, folder, home, env=None, name="tarnwell", wait_window=True):
        self.session = session
        self.viewable = True
        self.size = 88
        self.folder = folder
        self.exe = os.path.join(folder, "tarnwell")
        if not os.path.exists(self.exe):
            shutil.copy2(binary, self.exe)
            os.chmod(self.exe, 0o755)
        self.ini_path = os.path.join(folder, "tarnwell.ini")
        self.log_name = name
        environment = {"PATH": session.env["PATH"], "DISPLAY": session.env["DISPLAY"], "LANG": "C.UTF-8",
                       "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
        environment.update(env or {})
        environment = {k: v for k, v in environment.items() if v is not None}
        self.proc = session.spawn(as_user(USER, [self.exe]), name, cwd=session.tmp, env=environment)
        self.window = wait_for(self._find_window, "the clock window") if wait_window else None

    def log(self):
        with open(os.path.join(self.session.tmp, self.log_name + ".log")) as f:
            return f.read()


def user_home(session, name="uhome"):
    """A home folder of the clock's user, with a runtime folder of the user's own in it."""
    uid, gid = local_user(USER)
    home = os.path.join(session.tmp, name)
    os.makedirs(os.path.join(home, "run"))
    for path in (home, os.path.join(home, "run")):
        os.chown(path, uid, gid)
        os.chmod(path, 0o700)
    return home


def program_folder(session, name, writable_by=None):
    """A folder that holds the program: root's (the user may not write in it) unless given."""
    folder = os.path.join(session.tmp, name)
    os.makedirs(folder)
    os.chmod(folder, 0o755)
    if writable_by:
        uid, gid = local_user(writable_by)
        os.chown(folder, uid, gid)
    return folder


@session_case()
def another_users_lock_never_freezes_the_clock(session, binary):
    os.chmod(session.tmp, 0o755)  # the other user reaches the settings file
    clock = Clock(session, binary, ini=f"[wx]\nwx={WX}\n[wy]\nwy={WY}\n[seh]\nseh=0\n")
    os.chmod(clock.folder, 0o755)
    os.chmod(clock.ini_path, 0o644)
    with open(clock.ini_path, newline="") as f:
        before = f.read()

    # The other user holds a shared lock, as any reader of the file may.
    holder = subprocess.Popen(as_user(OTHER, ["flock", "--shared", clock.ini_path, "sleep", "300"]),
                              start_new_session=True)
    try:
        wait_for(lambda: lock_taken(clock.ini_path), "the other user's lock")
        # The second hand on: a save that cannot have the lock.
        open_from_face(session, clock)
        session.xdotool("key", "Down", "Return")
        menu_closed(clock)
        # The clock goes on: the menu opens again, and the face ticks with its second hand.
        open_from_face(session, clock)
        session.xdotool("key", "Escape")
        menu_closed(clock)
        session.move_pointer(700, 600)
        first = face(session, clock)
        wait_for(lambda: face(session, clock) != first, "the second hand to move", timeout=5)

        # A Ctrl+drag to another place: the window follows, and the place dropped is kept.
        xtest = Xtest(session)
        session.xdotool("keydown", "Control_L")
        try:
            xtest.move(WX + OFFSET, WY + OFFSET)
            wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
            session.xdotool("mousedown", "1")
        finally:
            session.xdotool("keyup", "Control_L")
        for x, y in [(WX + 60, WY + 40), (WX + 150, WY + 20), (WX + 200 + OFFSET, WY - 100 + OFFSET)]:
            xtest.move(x, y)
        target = (WX + 200, WY - 100)
        wait_for(lambda: (clock.info()["x"], clock.info()["y"]) == target, f"the window to follow to {target}")
        session.xdotool("mouseup", "1")
        xtest.move(700, 600)

        with open(clock.ini_path, newline="") as f:
            check(f.read() == before, "the file was written while the other user held its lock")
        said = f'tarnwell: a setting was not saved to "{clock.ini_path}" yet: another program holds the file\'s lock'
        wait_for(lambda: said in clock.log(), "the user told of the waiting save", timeout=15)
        check(lock_taken(clock.ini_path), "the other user's lock went before the end of the case")
    finally:
        os.killpg(holder.pid, signal.SIGTERM)
        holder.wait()

    wait_for(lambda: clock.setting("seh", "seh") == "-1", "the second hand saved once the lock is free")
    wait_for(lambda: (clock.setting("wx", "wx"), clock.setting("wy", "wy")) == (str(target[0]), str(target[1])),
             f"the place dropped, {target}, saved")
    check((clock.info()["x"], clock.info()["y"]) == target, f"the window moved: {clock.info()}")
    check(clock.log().count(said) == 1, f"told more than once: {clock.log()!r}")


@session_case()
def copies_in_two_read_only_folders_are_one_clock(session, binary):
    os.chmod(session.tmp, 0o755)
    home = user_home(session)
    env = {"XDG_RUNTIME_DIR": os.path.join(home, "run")}
    one = UserClock(session, binary, program_folder(session, "one"), home, env, name="one")
    session.move_pointer(700, 600)
    second = UserClock(session, binary, program_folder(session, "two"), home, env, name="two", wait_window=False)
    status = wait_for(lambda: second.proc.poll() is not None and (second.proc.returncode,),
                      "the second copy to end: both would write the user's own file")
    check(status == (0,), f"the second copy ended with {status}: {second.log()}")
    check(one.proc.poll() is None, "the first clock ended")
    # The first clock is the one that writes the user's file.
    open_from_face_at(session, one)
    session.xdotool("key", "Down", "Return")
    user_file = os.path.join(home, ".config", "tarnwell", "tarnwell.ini")
    wait_for(lambda: os.path.exists(user_file) and "seh=-1" in open(user_file).read(), "seh=-1 in the user's file")


def open_from_face_at(session, clock):
    """open_from_face for a clock wherever it stands."""
    i = clock.info()
    session.xdotool("keydown", "Control_L")
    try:
        session.move_pointer(i["x"] + OFFSET, i["y"] + OFFSET)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("click", "3")
        try:
            return wait_for(clock.popup_menu, "the menu from a right press on the face")[0]
        except Failure as failure:
            shown = "shown" if clock.visible() else "hidden"
            raise Failure(f"{failure}; the clock {shown}, its log ends: {clock.log()[-1500:]!r}") from None
    finally:
        session.xdotool("keyup", "Control_L")


@session_case()
def a_squatted_runtime_fallback_takes_no_claim(session, binary):
    os.chmod(session.tmp, 0o755)
    home = user_home(session)
    # No runtime folder; where Qt would make one for the user, another user made it first.
    temp = os.path.join(session.tmp, "tmp")
    os.makedirs(temp)
    os.chmod(temp, 0o1777)
    squatted = os.path.join(temp, "runtime-" + USER)
    os.makedirs(squatted)
    uid, gid = local_user(OTHER)
    os.chown(squatted, uid, gid)
    os.chmod(squatted, 0o700)
    env = {"XDG_RUNTIME_DIR": None, "TMPDIR": temp}
    folder = program_folder(session, "portable", writable_by=USER)
    first = UserClock(session, binary, folder, home, env, name="first")
    second = UserClock(session, binary, folder, home, env, name="second", wait_window=False)
    status = wait_for(lambda: second.proc.poll() is not None and (second.proc.returncode,),
                      "the second clock on the same settings file to end")
    check(status == (0,), f"the second clock ended with {status}: {second.log()}")
    check(first.proc.poll() is None, "the first clock ended")
    claims = os.listdir(os.path.join(home, ".config", "tarnwell"))
    check(any(name.endswith(".lock") for name in claims), f"no claim in the user's settings folder: {claims}")
    check(os.listdir(squatted) == [], "the claim went into the other user's folder")


@session_case()
def a_seed_too_large_to_read_is_not_copied(session, binary):
    os.chmod(session.tmp, 0o755)
    home = user_home(session)
    folder = program_folder(session, "big")
    seed = os.path.join(folder, "tarnwell.ini")
    with open(seed, "wb") as f:
        f.truncate(200 << 20)  # sparse: no blocks on the disk
    os.chmod(seed, 0o644)
    clock = UserClock(session, binary, folder, home, {"XDG_RUNTIME_DIR": os.path.join(home, "run")})
    info = clock.info()
    check((info["x"], info["y"]) == (50, 50), f"not at the default place: {info}")
    for seh in ("-1", "0"):
        open_from_face_at(session, clock)
        session.xdotool("key", "Down", "Return")
        menu_closed(clock)
        session.move_pointer(700, 600)
        user_file = os.path.join(home, ".config", "tarnwell", "tarnwell.ini")
        wait_for(lambda: os.path.exists(user_file) and f"seh={seh}" in open(user_file).read(),
                 f"seh={seh} in the user's file")
        check(os.path.getsize(user_file) < 100, f"the user's file holds {os.path.getsize(user_file)} bytes")
    check(os.listdir(os.path.dirname(user_file)) != [], "no user folder")
    check(sorted(n for n in os.listdir(os.path.dirname(user_file)) if n.startswith("tarnwell.ini")) ==
          ["tarnwell.ini"], f"left beside the user's file: {os.listdir(os.path.dirname(user_file))}")
    said = f'tarnwell: the settings in "{seed}" were not read: it is larger than 16 MB'
    check(clock.log().count(said) == 1, f"the large seed was not said once: {clock.log()!r}")


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("FAIL: the shared machine's cases make local users and need root", flush=True)
        sys.exit(1)
    main([
        ("another_users_lock_never_freezes_the_clock", another_users_lock_never_freezes_the_clock),
        ("copies_in_two_read_only_folders_are_one_clock", copies_in_two_read_only_folders_are_one_clock),
        ("a_squatted_runtime_fallback_takes_no_claim", a_squatted_runtime_fallback_takes_no_claim),
        ("a_seed_too_large_to_read_is_not_copied", a_seed_too_large_to_read_is_not_copied),
    ])
