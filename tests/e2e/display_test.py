#!/usr/bin/env python3
"""Without an X display the program says so on stderr and ends at once with a non-zero status."""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, main  # noqa: E402


def run_without(binary, display):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": tempfile.gettempdir(), "LANG": "C.UTF-8"}
    if display is not None:
        env["DISPLAY"] = display
    out = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=20, stdin=subprocess.DEVNULL)
    check(out.returncode != 0, f"exit status {out.returncode} without a display")
    check("tarnwell: cannot open the X display" in out.stderr, f"stderr without a display: {out.stderr!r}")
    return out


def display_unset(binary):
    run_without(binary, None)


def display_gone(binary):
    # A display number that no server has: far above the numbers the tests' servers take (each
    # takes the lowest free one), so that none takes it in the meantime.
    free = next(n for n in range(4000, 5000)
                if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    number = f":{free}"
    out = run_without(binary, number)
    check(number in out.stderr, f"the message does not name the display {number}: {out.stderr!r}")


if __name__ == "__main__":
    main([("display_unset", display_unset), ("display_gone", display_gone)])
