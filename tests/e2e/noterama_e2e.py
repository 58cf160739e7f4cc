#!/usr/bin/env python3
"""The real noterama, driven like a user.

usage: noterama_e2e.py NOTERAMA DATA_DIR LSAN_SUPPRESSIONS

In a window: starts Xvfb on a free display, runs noterama with SDL's disk
audio driver, looks at the notice, goes on to the main screen, plays two keys
with the mouse, leaves with F1 and checks the exit code, the pictures and the
pitch of what was heard.

Without a display: runs it on a terminal of its own, where the notice shows,
keys are read raw, graphics cannot be entered (exit code 1), Ctrl+C ends it at
once, and the terminal is put back as it was.
"""

import fcntl
import os
import pty
import select
import signal
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

RATE_HZ = 48000
WAIT_S = 30  # every step's generous limit
GREY = (0xAA, 0xAA, 0xAA)  # the text screen's light grey


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def start_x_server():
    """Xvfb on a display it finds free itself; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            byte = pipe.read(1)
            if not byte:
                fail("Xvfb did not start")
            number += byte
    return server, ":" + number.decode().strip()


def xdotool(env, *args):
    result = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=WAIT_S)
    if result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


class Picture:
    """A window's picture from xwd, as rows of (r, g, b)."""

    def __init__(self, path):
        data = open(path, "rb").read()
        fields = struct.unpack(">25I", data[:100])
        header_size, bits_per_pixel, bytes_per_line = fields[0], fields[11], fields[12]
        self.width, self.height = fields[4], fields[5]
        byte_order, ncolors = fields[7], fields[19]
        masks = fields[14:17]
        if bits_per_pixel != 32:
            fail("screenshot with %d bits per pixel" % bits_per_pixel)
        start = header_size + 12 * ncolors
        order = "<" if byte_order == 0 else ">"
        shifts = [(m & -m).bit_length() - 1 for m in masks]
        self.rows = []
        for y in range(self.height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * self.width]
            values = struct.unpack(order + "%dI" % self.width, line)
            self.rows.append([tuple((v & m) >> s for m, s in zip(masks, shifts)) for v in values])

    def count(self, colour, x1, y1, x2, y2):
        return sum(row[x1:x2].count(colour) for row in self.rows[y1:y2])

    def all_black(self, x1, y1, x2, y2):
        return all(p == (0, 0, 0) for row in self.rows[y1:y2] for p in row[x1:x2])


def screenshot(env, window, folder, name):
    path = os.path.join(folder, name + ".xwd")
    subprocess.run(["xwd", "-id", window, "-silent", "-out", path], env=env, check=True, timeout=WAIT_S)
    return Picture(path)


def wait_for_picture(env, window, folder, name, looks_right):
    deadline = time.monotonic() + WAIT_S
    while True:
        picture = screenshot(env, window, folder, name)
        if looks_right(picture):
            return picture
        if time.monotonic() > deadline:
            fail("the window never showed the %s (last picture in %s)" % (name, folder))
        time.sleep(0.2)


def tones(samples):
    """(start s, length s, pitch Hz, peak) of each stretch of sound."""
    found = []
    block = RATE_HZ // 100
    start = None
    for i in range(0, len(samples) - block + 1, block):
        loud = max(abs(x) for x in samples[i:i + block]) > 0.05
        if loud and start is None:
            start = i
        if not loud and start is not None:
            found.append((start, i))
            start = None
    if start is not None:
        found.append((start, len(samples)))
    result = []
    for a, b in found:
        part = samples[a:b]
        peak = max(abs(x) for x in part)
        rising, armed = [], False
        for i in range(len(part) - 1):
            if part[i] < -peak / 3:
                armed = True
            if armed and part[i] < 0 <= part[i + 1]:
                rising.append(i + part[i] / (part[i] - part[i + 1]))
                armed = False
        pitch = RATE_HZ * (len(rising) - 1) / (rising[-1] - rising[0]) if len(rising) > 2 else 0
        result.append((a / RATE_HZ, (b - a) / RATE_HZ, pitch, peak))
    return result


def program_environment(base, folder, suppressions):
    return dict(base, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "speaker.raw"),
                LSAN_OPTIONS="suppressions=" + suppressions, ASAN_OPTIONS="fast_unwind_on_malloc=0")


def run_in_window(noterama, folder, suppressions):
    audio_path = os.path.join(folder, "speaker.raw")
    server, display = start_x_server()
    program = None
    try:
        env = dict(os.environ, DISPLAY=display)
        program_env = program_environment(env, folder, suppressions)
        output = open(os.path.join(folder, "stdout.txt"), "w")
        program = subprocess.Popen([noterama], cwd=folder, env=program_env, stdout=output,
                                   stdin=subprocess.DEVNULL)
        window = xdotool(env, "search", "--sync", "--name", "^Noterama$").split()[0]
        width, height = (int(v) for v in xdotool(env, "getwindowgeometry", window).split("Geometry: ")[1].split("x"))
        if (width, height) != (1280, 960):
            fail("window of %dx%d, not twice the PC's 640x480" % (width, height))
        xdotool(env, "windowfocus", window)

        # The text screen fills the window as graphics do: 640 x 400 at twice
        # across and 2.4 times down, so its third row spans y 77 to 115.
        def notice_shown(p):
            return p.count(GREY, 0, 77, 1280, 115) > 0
        notice = wait_for_picture(env, window, folder, "notice", notice_shown)
        if notice.count(GREY, 0, 0, 1280, 76) != 0:
            fail("text above the notice's first line")
        # "This program requires a Microsoft(R) compatible mouse": 53 cells of 16 pixels.
        if notice.count(GREY, 0, 77, 53 * 16, 115) == 0 or notice.count(GREY, 53 * 16, 77, 1280, 115) != 0:
            fail("the notice's first line is not where the text screen puts it")

        # Alt+Enter is the window's: the notice must not take it as "any other key".
        xdotool(env, "key", "alt+Return")
        xdotool(env, "key", "alt+Return")
        time.sleep(1)
        if not notice_shown(screenshot(env, window, folder, "notice-after-alt-enter")):
            fail("Alt+Enter reached the program")

        xdotool(env, "key", "a")
        # The main screen: a white key's face is bright, the window has no bars.
        def keys_shown(p):
            return sum(p.rows[2 * 400][2 * 30]) > 600 and p.rows[940][10] != (0, 0, 0)
        wait_for_picture(env, window, folder, "main", keys_shown)

        def press(x, y):
            xdotool(env, "mousemove", "--window", window, str(x), str(y))
            time.sleep(0.2)
            xdotool(env, "mousedown", "1")
            time.sleep(0.5)
            xdotool(env, "mouseup", "1")
            time.sleep(0.3)

        press(2 * 30 + 1, 2 * 400 + 1)  # C of octave 1
        # A wider window: the picture at 1.25 times, 100-pixel bars at the sides,
        # and the mouse mapped through that scale.
        xdotool(env, "windowsize", window, "1000", "600")
        def resized(p):
            return p.width == 1000 and p.all_black(0, 0, 100, 600) and p.all_black(900, 0, 1000, 600) \
                and sum(p.rows[500][100 + 37]) > 600
        wait_for_picture(env, window, folder, "resized", resized)
        c1, b3 = (100 + 37 + 1, 500 + 1), (100 + 750 + 1, 500 + 1)  # (30, 400) and (600, 400)
        press(*b3)

        # No tone may stick: a button released outside the window, or held while
        # the window loses the focus, reads as released.
        xdotool(env, "mousemove", "--window", window, *map(str, c1))
        time.sleep(0.2)
        xdotool(env, "mousedown", "1")
        time.sleep(0.4)
        xdotool(env, "mousemove", "5", "5")  # outside, on the bare screen
        time.sleep(0.2)
        xdotool(env, "mouseup", "1")
        time.sleep(0.2)
        xdotool(env, "mousemove", "--window", window, *map(str, c1))
        time.sleep(0.5)
        xdotool(env, "mousemove", "--window", window, *map(str, b3))
        time.sleep(0.2)
        xdotool(env, "mousedown", "1")
        time.sleep(0.4)
        root = subprocess.run(["xwininfo", "-root"], env=env, capture_output=True, text=True, timeout=WAIT_S).stdout
        xdotool(env, "windowfocus", root.split("Window id: ")[1].split()[0])
        time.sleep(0.8)
        xdotool(env, "windowfocus", window)
        time.sleep(0.4)
        xdotool(env, "mouseup", "1")
        time.sleep(0.3)

        xdotool(env, "key", "F1")
        code = program.wait(timeout=WAIT_S)
        program = None
        if code != 0:
            fail("exit code %d after F1" % code)

        data = open(audio_path, "rb").read()
        samples = struct.unpack("<%df" % (len(data) // 4), data)
        heard = tones(samples)
        print("heard: " + ", ".join("%.2f Hz for %.2f s, peak %.2f" % (p, n, k) for _, n, p, k in heard))
        # Held 0.5 s, 0.5 s, then 0.4 s until the pointer left, 0.4 s until the
        # focus went; a tone that stuck would last 1.6 s.
        expected = ((139.0, 1.5), (1052.18, 1.5), (139.0, 1.0), (1052.18, 1.0))
        if len(heard) != len(expected):
            fail("%d tones heard, not %d" % (len(heard), len(expected)))
        for (_, length, pitch, peak), (hz, longest) in zip(heard, expected):
            if abs(pitch - hz) > hz * 0.005:
                fail("a tone of %.2f Hz where %.2f Hz belongs" % (pitch, hz))
            if not 0.3 < length < longest or not 0.2 < peak < 0.5:
                fail("a tone of %.2f Hz for %.2f s at a peak of %.2f" % (pitch, length, peak))
    finally:
        if program is not None:
            program.kill()
            program.wait()
        server.terminate()
        server.wait()


def run_on_terminal(noterama, folder, suppressions, typed):
    """Runs noterama with a new terminal as its only screen and keyboard;
    returns its exit status and what it wrote there."""
    master, terminal = pty.openpty()
    before = termios.tcgetattr(terminal)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    program = subprocess.Popen([noterama], cwd=folder, env=program_environment(env, folder, suppressions),
                               stdin=terminal, stdout=terminal, preexec_fn=own_terminal)
    shown = b""
    try:
        deadline = time.monotonic() + WAIT_S
        while b"any other key to continue." not in shown:
            if time.monotonic() > deadline:
                fail("no notice on the terminal: %r" % shown)
            if select.select([master], [], [], 0.2)[0]:
                shown += os.read(master, 4096)
        attributes = termios.tcgetattr(terminal)
        if attributes[3] & (termios.ICANON | termios.ECHO):
            fail("the terminal is not in raw mode while the program reads keys")
        os.write(master, typed)
        status = program.wait(timeout=WAIT_S)
        program = None
        while select.select([master], [], [], 0.2)[0]:
            shown += os.read(master, 4096)
        if termios.tcgetattr(terminal) != before:
            fail("the terminal was not put back")
        return status, shown.decode(errors="replace")
    finally:
        if program is not None:
            program.kill()
            program.wait()
        os.close(master)
        os.close(terminal)


def main():
    if len(sys.argv) != 4:
        fail(__doc__)
    noterama, data_dir, suppressions = (os.path.abspath(a) for a in sys.argv[1:])
    folder = tempfile.mkdtemp(prefix="noterama-e2e-")
    for name in ("noterama.pal", "pointer.spr", "finger.spr"):
        shutil.copy(os.path.join(data_dir, name), folder)

    run_in_window(noterama, folder, suppressions)

    status, shown = run_on_terminal(noterama, folder, suppressions, b"x")
    if status != 1 or "BGI Error: Graphics not initialized (use InitGraph)" not in shown:
        fail("without a display: exit status %d after %r" % (status, shown))
    status, shown = run_on_terminal(noterama, folder, suppressions, b"\x1bOP")  # F1
    if status != 1:
        fail("without a display, F1 at the notice: exit status %d" % status)
    status, _ = run_on_terminal(noterama, folder, suppressions, b"\x03")
    if status != -signal.SIGINT:
        fail("Ctrl+C on the terminal: exit status %d" % status)
    status, _ = run_on_terminal(noterama, folder, suppressions, b"\x1b")
    if status != 0:
        fail("Esc at the notice on the terminal: exit status %d" % status)
    print("ok")
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
