#!/usr/bin/env python3
"""Recordings kept across runs of the real program: one saved with F4 and a
typed name, a second one saved through the questions that the window's close
button asks; then a new run loads each with F3 and plays it with F5, and the
playback sounds the cells of its file."""

import os
import time

import harness

# The pictures of the scripted PC that the window must show on the way.
PICTURES = """key Space
wait 500
shot main.png
key F4
type take1
wait 300
shot save-dialog.png
key Enter
wait 300
key F8
wait 100
key F10
wait 300
mouse 610 400
wait 300
close
wait 300
shot quit-question.png
key y
wait 300
shot unsaved-question.png
key y
wait 300
key Esc
wait 300
"""
TAKES = ("take1", "take2")
# Each edge of a tone may be late by as much as the sound card's thread is
# late to its next block.
SLACK_MS = 25


def record(e2e, *presses):
    """Keys at (x, y) held for ms each, a rest after each."""
    e2e.key("F8")
    time.sleep(0.2)
    for x, y, ms in presses:
        e2e.mouse(x, y)
        time.sleep(0.2)
        e2e.hold(ms)
        time.sleep(0.2)
    e2e.key("F10")
    time.sleep(0.2)


def test(e2e):
    e2e.headless(PICTURES)
    if os.path.exists(e2e.path("take1")):
        os.remove(e2e.path("take1"))

    e2e.start(e2e.path("first-run.raw"))
    e2e.key("space")
    e2e.picture("main")
    record(e2e, (235, 400, 300), (72, 320, 200))
    e2e.key("F4")
    e2e.type("take1")
    e2e.picture("save-dialog")
    e2e.key("Return")
    harness.wait_until("the file take1", lambda: os.path.exists(e2e.path("take1"))
                       and os.path.getsize(e2e.path("take1")) > 0)
    record(e2e, (610, 400, 300))
    e2e.close_button()
    e2e.picture("quit-question")
    e2e.key("y")
    e2e.picture("unsaved-question")
    e2e.key("y")
    e2e.type("take2")
    e2e.key("Return")
    e2e.expect_exit(0, "the questions")
    for take in TAKES:
        if os.path.getsize(e2e.path(take)) != 30000:
            harness.fail("%s does not hold 30000 bytes" % take)

    e2e.start(e2e.path("second-run.raw"))
    e2e.key("space")
    e2e.picture("main")
    runs = []
    for take in TAKES:
        e2e.key("F3")
        e2e.type(take)
        e2e.key("Return", "F5")
        runs += harness.key_runs(e2e.path(take))
        e2e.wait_heard("the playback of " + take, len(runs))
        # Play raised again, no finger left: the playback is over.
        e2e.picture("main")
    e2e.key("F1")
    e2e.expect_exit(0, "F1")

    heard = e2e.tones()
    e2e.report_tones(heard)
    sounded = e2e.sounded()
    print("sounded (Hz, ms): " + ", ".join("%d %.1f" % tone for tone in sounded))
    print("recorded (key, cells): " + ", ".join("%d %d" % run for run in runs))
    problems = []
    for (code, cells), tone, (_, ms) in zip(runs, heard, sounded):
        wrong = harness.pitch_problem(tone.hz, harness.key_hz(code))
        if wrong:
            problems.append("key %d sounded %s" % (code, wrong))
        if abs(ms - cells * 23) > SLACK_MS:
            problems.append("key %d, recorded for %d cells, played for %.0f ms, not %d ms"
                            % (code, cells, ms, cells * 23))
    if len(heard) != len(runs) or len(sounded) != len(runs):
        problems.append("%d tones heard, %d sounded, for the %d runs of keys recorded"
                        % (len(heard), len(sounded), len(runs)))
    if problems:
        harness.fail("the playbacks did not sound what the files hold: " + "; ".join(problems))


harness.run_test(test)
