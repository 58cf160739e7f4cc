#!/usr/bin/env python3
"""A measuring run of the real noterama on a fresh X server: the time from a
mouse press on a key to the tone leaving the tone generator, and the processor
used by the idle main loop.

usage: measure_latency.py NOTERAMA DATA_DIR [PRESSES]

The tone is seen leaving the generator in SDL's disk audio file, which the
sound thread writes as soon as the generator has filled a buffer of 256 frames,
through a stdio buffer of 4096 bytes: four buffers reach the file together
when the fifth is written, so a buffer's own time is the flush's less the
buffers written after it, at the pace the file grows. xdotool sends its press just before it exits, so
the press lies between the start and the end of its run: both bounds are
printed.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from noterama_e2e import start_x_server, xdotool  # noqa: E402

TICKS_PER_S = os.sysconf("SC_CLK_TCK")


def processor_s(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_S


BUFFER_BYTES = 256 * 4
FLUSH_BYTES = 4096


def first_sound_time(audio_path, offset, buffer_s, limit_s):
    """When the buffer that holds the first sample louder than silence past
    offset left the generator."""
    deadline = time.monotonic() + limit_s
    with open(audio_path, "rb") as audio:
        while time.monotonic() < deadline:
            data = os.pread(audio.fileno(), 1 << 16, offset)
            flushed = time.monotonic()
            usable = len(data) - len(data) % 4
            for i, value in enumerate(struct.unpack("<%df" % (usable // 4), data[:usable])):
                if abs(value) > 0.01:
                    at = offset + 4 * i
                    end_of_flush = (at // FLUSH_BYTES + 1) * FLUSH_BYTES
                    if end_of_flush > offset + usable:
                        break  # seen before its flush ended: read again
                    later_buffers = (end_of_flush - at - 1) // BUFFER_BYTES + 1
                    return flushed - later_buffers * buffer_s
            else:
                offset += usable - usable % FLUSH_BYTES
            time.sleep(0.0002)
    return None


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    noterama, data_dir = (os.path.abspath(a) for a in sys.argv[1:3])
    presses = int(sys.argv[3]) if len(sys.argv) == 4 else 40
    folder = tempfile.mkdtemp(prefix="noterama-latency-")
    for name in ("noterama.pal", "pointer.spr", "finger.spr"):
        shutil.copy(os.path.join(data_dir, name), folder)
    audio_path = os.path.join(folder, "speaker.raw")
    server, display = start_x_server()
    env = dict(os.environ, DISPLAY=display)
    program = subprocess.Popen([noterama], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_path))
    try:
        window = xdotool(env, "search", "--sync", "--name", "^Noterama$").split()[0]
        xdotool(env, "windowfocus", window)
        time.sleep(0.5)
        xdotool(env, "key", "a")
        xdotool(env, "mousemove", "--window", window, "61", "801")  # C of octave 1
        time.sleep(1)

        start_s = processor_s(program.pid)
        start_bytes = os.path.getsize(audio_path)
        time.sleep(10)
        idle = 100 * (processor_s(program.pid) - start_s) / 10
        buffer_s = 10 * BUFFER_BYTES / (os.path.getsize(audio_path) - start_bytes)
        print("idle main loop: %.2f%% of one core over 10 s (the sound thread included)" % idle)
        print("the disk driver writes a buffer every %.3f ms" % (1000 * buffer_s))

        low, high = [], []
        for _ in range(presses):
            offset = os.path.getsize(audio_path)
            before = time.monotonic()
            xdotool(env, "mousedown", "1")
            after = time.monotonic()
            heard = first_sound_time(audio_path, offset, buffer_s, 2.0)
            xdotool(env, "mouseup", "1")
            if heard is None:
                sys.exit("no tone after a press")
            low.append(1000 * (heard - after))
            high.append(1000 * (heard - before))
            time.sleep(0.15)
        low.sort()
        high.sort()
        print("press to tone leaving the generator, %d presses:" % presses)
        print("  after xdotool ended:   median %.2f ms, max %.2f ms" % (low[len(low) // 2], low[-1]))
        print("  after xdotool started: median %.2f ms, max %.2f ms" % (high[len(high) // 2], high[-1]))
        xdotool(env, "key", "F1")
        program.wait(timeout=30)
        program = None
    finally:
        if program is not None:
            program.kill()
            program.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
