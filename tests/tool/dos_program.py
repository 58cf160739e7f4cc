"""noterama-tool com's DOS programs, run in DOSBox as a user runs them.

DOSBox runs on an X server of the test's own with its sound card off, and
records what its mixer makes into a WAV file (its wave capture, started with
Ctrl+F6 while its script pauses): so the sound keeps to DOSBox's own clock
whatever the machine's load, as a sound card's pace would not. e2e_tone_track
hears the tones in it. Each program must sound the tune's keys at the
timer's own pitches, 1193182 / divisor, each run of steps for its length,
forwards and backwards; a resident helper of the test's own presses Esc
about a second in, and the tune must stop there, the speaker silent, and the
next program in DOSBox's script run.

Usage: dos_program.py BUILD_DIR
"""

import os
import shutil
import struct
import subprocess
import sys
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness  # noqa: E402
from harness import fail  # noqa: E402

# 48 frames a millisecond: DOSBox mixes a whole number of frames for each
# millisecond of its clock, so at 44100 Hz the speaker's periods jitter.
RATE_HZ = 48000
# Keys of the upper two octaves: their half periods are under 2 ms, so a
# tone's end is seen to within that from the speaker's edges alone.
TUNE = [(0, 3), (13, 5), (32, 3), (25, 4), (0, 2), (20, 6), (31, 1), (14, 4), (0, 1), (30, 5),
        (17, 3), (28, 2)]
# DOSBox loses the start of its first sound: a short tune before the one
# heard wakes its speaker.
WARM_UP = [(26, 3), (0, 10)]
# The speaker's edges are smoothed over a few samples; a flat stretch this
# long at the low level is the speaker at rest, not half a period.
REST_MS = 2.0
DOSBOX_S = 60
WAIT = [(0, 40)]  # at speed 1: 1840 ms


def expected_tones(runs, step_ms):
    """(start, end, code, after a key, before a key) of each key run, in ms
    from the first key's start."""
    tones = []
    at = 0
    for i, (code, steps) in enumerate(runs):
        if code:
            tones.append((at * step_ms, (at + steps) * step_ms, code, i > 0 and runs[i - 1][0] != 0,
                          runs[i + 1][0] if i + 1 < len(runs) else 0))
        at += steps
    first = tones[0][0]
    return [(start - first, end - first, code, after, before) for start, end, code, after, before in tones]


def conf(session, programs):
    """DOSBox's settings: the PC speaker alone, no sound card, the folder as
    drive C; the script waits for the capture to start, runs the programs
    and exits. It waits for the key g alone, not for any key as pause
    does: the keys of the capture's own Ctrl+F6 may reach DOS on a loaded
    machine, and the programs would then run before the capture."""
    lines = ["[dosbox]", "captures=" + session.path("capture"), "[cpu]", "core=normal",
             "cycles=fixed 20000", "[mixer]", "nosound=true", "rate=%d" % RATE_HZ,
             "[speaker]", "pcspeaker=true", "pcrate=%d" % RATE_HZ, "tandy=off", "disney=false",
             "[sblaster]", "sbtype=none", "[gus]", "gus=false", "[midi]", "mpu401=none",
             "mididevice=none", "[autoexec]", "mount c " + session.dir, "c:", "choice /c:g /n"]
    return "\n".join(lines + programs + ["exit", ""])


def run_dosbox(session, programs, name):
    """The sound of the programs run one after another: a WAV file."""
    capture = session.path("capture")
    shutil.rmtree(capture, ignore_errors=True)
    os.mkdir(capture)
    conf_path = session.path(name + ".conf")
    with open(conf_path, "w") as out:
        out.write(conf(session, programs))
    log_path = session.path(name + ".log")
    env = dict(session.env, HOME=session.dir, SDL_AUDIODRIVER="dummy")
    with open(log_path, "w") as log:
        dosbox = subprocess.Popen(["dosbox", "-conf", conf_path, "-noconsole"], cwd=session.dir, env=env,
                                  stdout=log, stderr=subprocess.STDOUT)
    try:
        window = session.run(["timeout", str(harness.STEP_S), "xdotool", "search", "--sync", "--name",
                              "DOSBox"], "DOSBox's window").split()[0]
        session.xdotool("windowfocus", "--sync", window)
        started = lambda: os.listdir(capture)
        deadline = time.monotonic() + harness.STEP_S
        while not started():
            if time.monotonic() > deadline:
                fail("%s: DOSBox did not start its wave capture (see %s)" % (name, log_path))
            session.xdotool("key", "ctrl+F6")
            time.sleep(1)
        session.xdotool("key", "g")
        code = dosbox.wait(timeout=DOSBOX_S)
    finally:
        if dosbox.poll() is None:
            dosbox.kill()
            dosbox.wait()
    if code != 0:
        fail("%s: dosbox exited with %d (see %s)" % (name, code, log_path))
    waves = [f for f in os.listdir(capture) if f.endswith(".wav")]
    if len(waves) != 1:
        fail("%s: DOSBox recorded %d sound files" % (name, len(waves)))
    return os.path.join(capture, waves[0])


def heard_as_wav(captured, name):
    """DOSBox's sound (16-bit stereo) as a mono WAV in which the speaker at
    rest is silence: it rests at a level of its own once off."""
    with wave.open(captured) as recorded:
        frames = recorded.getnframes()
        raw = recorded.readframes(frames)
    left = struct.unpack("<%dh" % (2 * frames), raw)[0::2]
    rest = int(REST_MS * RATE_HZ / 1000)
    out = list(left)
    i = 0
    while i < frames:
        j = i
        while j < frames and abs(left[j] - left[i]) <= 100:
            j += 1
        if j - i >= rest:
            out[i:j] = [0] * (j - i)
        i = j
    path = os.path.join(os.path.dirname(os.path.dirname(captured)), name + ".wav")
    with wave.open(path, "wb") as heard:
        heard.setnchannels(1)
        heard.setsampwidth(2)
        heard.setframerate(RATE_HZ)
        heard.writeframes(struct.pack("<%dh" % frames, *out))
    return path, frames * 1000.0 / RATE_HZ


def tones_in(session, wav):
    result = subprocess.run([session.tool("e2e_tone_track"), wav], capture_output=True, text=True,
                            timeout=harness.STEP_S)
    if result.returncode != 0:
        fail("no tones from %s: %s" % (wav, result.stderr.strip()))
    return [harness.Tone(line) for line in result.stdout.splitlines()]


def make_program(session, rec, name, options):
    with open(session.path(name + ".rec"), "wb") as out:
        out.write(rec)
    session.run([session.tool("noterama-tool"), "com", session.path(name + ".rec"),
                 session.path(name.upper() + ".COM")] + options)
    return name.upper() + ".COM"


def check_tone(heard, want, first_ms, what):
    """The tone's pitch, and its start and end within 2 ms of the steps'.
    The detector times a tone by its rising edges: where one key follows
    another while the speaker is high, the next key is heard from its first
    rising edge, up to one of its periods late; a tone that ends in a rest
    while low ends up to half a period early."""
    start, end, code, after_key, before_key = want
    hz = harness.key_hz(code)
    problem = harness.pitch_problem(heard.hz, hz)
    if problem:
        fail("%s: key %d sounds %s" % (what, code, problem))
    period_ms = 1000.0 / harness.timer_pitch(hz)
    heard_start = heard.start_ms - first_ms
    heard_end = heard_start + heard.length_ms
    late_start = period_ms if after_key else 0
    if not start - 2 <= heard_start <= start + 2 + late_start:
        fail("%s: key %d starts at %.1f ms, not %d ms" % (what, code, heard_start, start))
    if before_key:
        next_period_ms = 1000.0 / harness.timer_pitch(harness.key_hz(before_key))
        early_end, late_end = 0, next_period_ms
    else:
        early_end, late_end = period_ms / 2, 0
    if not end - 2 - early_end <= heard_end <= end + 2 + late_end:
        fail("%s: key %d ends at %.1f ms, not %d ms" % (what, code, heard_end, end))


def tune_heard(session, programs, name):
    """The tones of the programs after the warm-up's, and how long the sound
    lasts."""
    wav, length_ms = heard_as_wav(run_dosbox(session, programs, name), name)
    # A click has no pitch: the speaker switched at rest, as the last
    # program's return to DOS does where DOSBox's last buffer is kept.
    heard = [tone for tone in tones_in(session, wav) if tone.hz > 0]
    session.report_tones(heard, name)
    if not heard or harness.pitch_problem(heard[0].hz, harness.key_hz(WARM_UP[0][0])):
        fail("%s: the warm-up tune was not heard first" % name)
    return heard[1:], length_ms


def check_esc_stops(session, warm_up, wait):
    """Esc about a second into a tune of 1.8 s: the tones up to there, the
    one sounding cut short, then silence while the next program runs."""
    subprocess.run(["nasm", "-f", "bin", "-o", session.path("ESCAFTER.COM"), os.path.join(HERE, "esc_after.asm")],
                   check=True, timeout=harness.STEP_S)
    program = make_program(session, harness.recording_of(TUNE), "esc", ["--speed", "1"])
    heard, length_ms = tune_heard(session, [warm_up, "ESCAFTER.COM", program, wait], "esc")
    want = expected_tones(TUNE, harness.STEP_MS[0])
    if not 1 <= len(heard) < len(want):
        fail("esc: %d tones heard of the tune's %d" % (len(heard), len(want)))
    for tone, wanted in zip(heard[:-1], want):
        check_tone(tone, wanted, heard[0].start_ms, "esc")
    last = heard[-1]
    start, end, code, _, _ = want[len(heard) - 1]
    stop_ms = last.start_ms + last.length_ms - heard[0].start_ms
    if harness.pitch_problem(last.hz, harness.key_hz(code)) or not start - 2 <= stop_ms < end - harness.STEP_MS[0]:
        fail("esc: the tune goes on to %s, not cut short in key %d's run" % (last, code))
    if not 600 <= stop_ms <= 1100:
        fail("esc: the tune stopped %.0f ms after its first key, not about a second in" % stop_ms)
    # The silence that follows is the next program's, run once the tune
    # returned to DOS.
    after_ms = length_ms - (last.start_ms + last.length_ms)
    wait_ms = WAIT[0][1] * harness.STEP_MS[0]
    if after_ms < wait_ms - harness.STEP_MS[0]:
        fail("esc: %.0f ms of silence after the stop, less than the next program's %d ms" % (after_ms, wait_ms))


def test(session):
    # A program that waits in silence after the tune, so that DOSBox's last
    # buffer (lost at exit) holds nothing of it, and that shows that the
    # tune returned to DOS.
    wait = make_program(session, harness.recording_of(WAIT), "wait", ["--speed", "1"])
    warm_up = make_program(session, harness.recording_of(WARM_UP), "warm", ["--speed", "1"])
    for name, slot, backward in (("fwd6", 6, False), ("back2", 2, True), ("fwd11", 11, False)):
        runs = list(reversed(TUNE)) if backward else TUNE
        options = ["--speed", str(slot)] + (["--backward"] if backward else [])
        program = make_program(session, harness.recording_of(TUNE), name, options)
        heard, _ = tune_heard(session, [warm_up, program, wait], name)
        want = expected_tones(runs, harness.STEP_MS[slot - 1])
        if len(heard) != len(want):
            fail("%s: %d tones heard, not %d" % (name, len(heard), len(want)))
        for tone, wanted in zip(heard, want):
            check_tone(tone, wanted, heard[0].start_ms, name)
    check_esc_stops(session, warm_up, wait)

if __name__ == "__main__":
    harness.run_test(test)
