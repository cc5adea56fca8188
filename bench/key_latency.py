#!/usr/bin/env python3
"""Finer figures than tmux polling gives: each program on a terminal of its
own (a pseudo-terminal of 80 x 25), the time until the first full screen has
been written, and the time from a DOWN key until the last byte of the
screen's change (the median of 15 keys). Usage: key_latency.py DIR REGISTER;
DIR holds tal and floor."""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import termios
import time

DOWN = b"\x1bOB"  # the cursor key as xterm sends it in keypad mode
FIRST = b"records have been used"


def read_until_quiet(fd, quiet):
    """Reads until no byte has come for `quiet` seconds; the time of the last."""
    last = time.perf_counter()
    while select.select([fd], [], [], quiet)[0]:
        try:
            os.read(fd, 65536)
        except OSError:
            break
        last = time.perf_counter()
    return last


def run(argv, env, cwd, keys=15):
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    first = float("nan")
    while select.select([fd], [], [], 5)[0]:
        seen += os.read(fd, 65536)
        if FIRST in seen:
            first = (time.perf_counter() - start) * 1e3
            break
    read_until_quiet(fd, 0.3)
    times = []
    for _ in range(keys):
        os.write(fd, DOWN)
        sent = time.perf_counter()
        if not select.select([fd], [], [], 2)[0]:
            times.append(float("nan"))
            continue
        times.append((read_until_quiet(fd, 0.003) - sent) * 1e6)
        read_until_quiet(fd, 0.15)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    return first, statistics.median(times)


def main():
    folder, register = os.path.abspath(sys.argv[1]), sys.argv[2]
    cwd = os.path.dirname(os.path.abspath(register))
    name = os.path.basename(register)
    env = dict(os.environ, TERM="xterm-256color")
    cases = [
        ("floor", [folder + "/floor"], {}),
        ("off", [folder + "/tal", name], {"TAL_SOUND": "off"}),
        ("audio", [folder + "/tal", name], {"TAL_SOUND": "audio", "SDL_AUDIODRIVER": "dummy"}),
        ("/TC:0", [folder + "/tal", name, "/TC:0"], {"TAL_SOUND": "off"}),
    ]
    figures = {}
    for label, argv, extra in cases:
        figures[label] = run(argv, dict(env, **extra), cwd)
    floor_first, floor_key = figures["floor"]
    print("%-36s %8s %6s %8s %6s" % ("on a pseudo-terminal", "first ms", "ratio", "DOWN us",
                                      "ratio"))
    for label, (first, key) in figures.items():
        print("%-36s %8.1f %6.2f %8.0f %6.2f" % (label, first, first / floor_first, key,
                                                  key / floor_key))


if __name__ == "__main__":
    main()
