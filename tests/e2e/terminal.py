#!/usr/bin/env python3
"""The real noterama without a display, on a terminal of its own: the notice
shows, keys are read raw, graphics cannot be entered (exit code 1), F1 at the
notice ends it too, Ctrl+C ends it at once, Esc with 0, and the terminal is
put back as it was each time."""

import fcntl
import os
import pty
import select
import signal
import subprocess
import termios
import time

import harness


def run_on_terminal(e2e, typed):
    """Runs noterama with a new terminal as its only screen and keyboard,
    types at its notice; its exit status and what it wrote there."""
    master, terminal = pty.openpty()
    before = termios.tcgetattr(terminal)
    env = {k: v for k, v in e2e.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    program = subprocess.Popen([e2e.tool("noterama")], cwd=e2e.dir,
                               env=harness.program_environment(env, e2e.path("speaker.raw")),
                               stdin=terminal, stdout=terminal, preexec_fn=own_terminal)
    shown = b""
    try:
        deadline = time.monotonic() + harness.STEP_S
        while b"any other key to continue." not in shown:
            if time.monotonic() > deadline:
                harness.fail("no notice on the terminal: %r" % shown)
            if select.select([master], [], [], 0.2)[0]:
                shown += os.read(master, 4096)
        if termios.tcgetattr(terminal)[3] & (termios.ICANON | termios.ECHO):
            harness.fail("the terminal is not in raw mode while the program reads keys")
        os.write(master, typed)
        try:
            status = program.wait(timeout=harness.STEP_S)
        except subprocess.TimeoutExpired:
            harness.fail("the program did not end after %r" % typed)
        program = None
        while select.select([master], [], [], 0.2)[0]:
            shown += os.read(master, 4096)
        if termios.tcgetattr(terminal) != before:
            harness.fail("the terminal was not put back after %r" % typed)
        return status, shown.decode(errors="replace")
    finally:
        if program is not None:
            program.kill()
            program.wait()
        os.close(master)
        os.close(terminal)


def test(e2e):
    status, shown = run_on_terminal(e2e, b"x")
    if status != 1 or "BGI Error: Graphics not initialized (use InitGraph)" not in shown:
        harness.fail("without a display: exit status %d after %r" % (status, shown))
    status, _ = run_on_terminal(e2e, b"\x1bOP")  # F1
    if status != 1:
        harness.fail("without a display, F1 at the notice: exit status %d" % status)
    status, _ = run_on_terminal(e2e, b"\x03")
    if status != -signal.SIGINT:
        harness.fail("Ctrl+C on the terminal: exit status %d" % status)
    status, _ = run_on_terminal(e2e, b"\x1b")
    if status != 0:
        harness.fail("Esc at the notice on the terminal: exit status %d" % status)


harness.run_test(test, with_display=False)
