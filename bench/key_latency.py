#!/usr/bin/env python3
"""Every key timed on a pseudo-terminal, tal against the floor program in
the same run: each program on a terminal of its own (80 x 25 and 80 x 24),
the time until the first full screen has been written, and for each key
the time from its bytes until the last byte of the screen's change (the
median of 15). A key that changes a row is set against the floor's DOWN, one
that changes the whole screen against the floor's whole-screen redraw (W);
each figure is printed with its ratio to that floor. tal runs as a user gets
it (no settings file, tones on, TAL_SOUND unset), with TAL_SOUND=off and with
/TC:0. Usage: key_latency.py DIR REGISTER; DIR holds tal and floor."""
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import sys
import termios
import time

# Keys as xterm sends them in keypad mode.
DOWN, LEFT, RIGHT = b"\x1bOB", b"\x1bOD", b"\x1bOC"
F2, F3, F6 = b"\x1bOQ", b"\x1bOR", b"\x1b[17~"
ENTER, ESCAPE = b"\r", b"\x1b"
FIRST = b"records have been used"

# tal's keys: a name, the keys that lead to the screen (each followed by a
# pause), the keys measured in turn, and what they change ("row" or
# "screen"). Keys measured in turn alternate (F6 shows the report and F6
# takes it away).
TAL_KEYS = [
    ("main menu DOWN", [], [DOWN], "row"),
    ("F2, the register list shown", [], [F2, ESCAPE], "screen"),
    ("DOWN in the register list", [F2], [DOWN], "row"),
    ("N, the next found in the list", [F2, b"/", b"Payee number 8", ENTER], [b"N"], "screen"),
    ("F6, the year report shown", [], [F6, F6], "screen"),
    ("LEFT and RIGHT in the report", [F6], [LEFT, RIGHT], "screen"),
    ("DOWN in the reconcile screen", [F3, b"100", ENTER], [DOWN], "row"),
]


def read_until_quiet(fd, quiet):
    """Reads until no byte has come for `quiet` seconds; the time of the last."""
    last = time.perf_counter()
    while select.select([fd], [], [], quiet)[0]:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
        last = time.perf_counter()
    return last


def start(argv, env, cwd, rows):
    begin = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
    seen = b""
    first = float("nan")
    while select.select([fd], [], [], 5)[0]:
        seen += os.read(fd, 65536)
        if FIRST in seen:
            first = (time.perf_counter() - begin) * 1e3
            break
    read_until_quiet(fd, 0.3)
    return pid, fd, first


def stop(pid, fd):
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)


def timed(fd, keys, count=15):
    """The median microseconds of `count` keys, taken from `keys` in turn."""
    times = []
    for n in range(count):
        key = keys[n % len(keys)]
        os.write(fd, key)
        sent = time.perf_counter()
        if not select.select([fd], [], [], 2)[0]:
            continue  # no change: no figure
        # ESCAPE waits for the rest of a sequence: never a figure here.
        last = read_until_quiet(fd, 0.003)
        if key != ESCAPE:
            times.append((last - sent) * 1e6)
        read_until_quiet(fd, 0.15 if key != ESCAPE else 0.4)
    return statistics.median(times) if times else float("nan")


def main():
    folder, register = os.path.abspath(sys.argv[1]), sys.argv[2]
    cwd = os.path.dirname(os.path.abspath(register))
    name = os.path.basename(register)
    kept = register + ".kept"
    shutil.copyfile(register, kept)
    env = dict(os.environ, TERM="xterm-256color")
    env.pop("TAL_SOUND", None)
    env["TAL_SETTINGS"] = os.path.join(cwd, "NO-SUCH.PAR")  # the delivered settings
    tal = folder + "/tal"
    configs = [
        ("delivered", [tal, name], {}),
        ("TAL_SOUND=off", [tal, name], {"TAL_SOUND": "off"}),
        ("/TC:0", [tal, name, "/TC:0"], {}),
    ]
    for rows in (25, 24):
        pid, fd, floor_first = start([folder + "/floor"], env, cwd, rows)
        floor = {"row": timed(fd, [DOWN]), "screen": timed(fd, [b"W"])}
        stop(pid, fd)
        print("80 x %d, the floor: first screen %.1f ms, DOWN %.0f us, whole-screen redraw %.0f us"
              % (rows, floor_first, floor["row"], floor["screen"]))
        print("%-34s %14s %8s %6s" % ("", "", "us", "ratio"))
        for label, argv, extra in configs:
            firsts = []
            for key_name, lead, keys, kind in TAL_KEYS:
                shutil.copyfile(kept, register)
                pid, fd, first = start(argv, dict(env, **extra), cwd, rows)
                firsts.append(first)
                for k in lead:
                    os.write(fd, k)
                    read_until_quiet(fd, 0.4)
                us = timed(fd, keys)
                stop(pid, fd)
                print("%-34s %14s %8.0f %6.2f" % (key_name, label, us, us / floor[kind]))
            first = statistics.median(firsts)
            print("%-34s %14s %8.1f %6.2f  (ms)" % ("first full screen", label, first,
                                                    first / floor_first))
        print()
    shutil.copyfile(kept, register)
    os.remove(kept)


if __name__ == "__main__":
    main()
