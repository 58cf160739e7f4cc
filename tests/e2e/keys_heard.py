#!/usr/bin/env python3
"""Real mouse presses on keys of the real window, in all three octaves and on
black and white keys: each sounds its key's tone at the timer's pitch while
the button is held, and letting go silences it."""

import time

import harness

# x, y, Hz: C# and B of octave 1, F# of octave 2, C and A# of octave 3.
KEYS = ((43, 320, 148), (204, 400, 263), (333, 320, 394), (435, 400, 556), (594, 320, 992))


def test(e2e):
    e2e.main_picture()
    e2e.start(e2e.path("speaker.raw"))
    e2e.key("space")
    e2e.picture("main")
    for x, y, _ in KEYS:
        e2e.mouse(x, y)
        time.sleep(0.2)
        e2e.hold(400)
        time.sleep(0.3)
    e2e.key("F1")
    e2e.expect_exit(0, "F1")

    heard = e2e.tones()
    e2e.report_tones(heard)
    problems = []
    for (x, y, hz), tone in zip(KEYS, heard):
        wrong = harness.pitch_problem(tone.hz, hz)
        if wrong:
            problems.append("the key at %d,%d sounded %s" % (x, y, wrong))
        # Held 400 ms: a tone that outlasts the release by far never stopped.
        if not 300 <= tone.length_ms <= 600:
            problems.append("the key at %d,%d sounded for %.0f ms, held for 400 ms" % (x, y, tone.length_ms))
    if len(heard) != len(KEYS):
        problems.append("%d tones heard for %d presses" % (len(heard), len(KEYS)))
    if problems:
        harness.fail("the keys were not heard as pressed: " + "; ".join(problems))


harness.run_test(test)
