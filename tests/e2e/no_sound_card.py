#!/usr/bin/env python3
"""With no sound card to be had, the real program runs silently: the main
screen shows, a phrase is recorded with a held key and played back, the
screen comes back, and F1 ends the program with code 0."""

import os
import time

import harness


def test(e2e):
    e2e.main_picture()
    # SDL's disk audio driver cannot create its file in a folder that does not
    # exist, so no audio device opens.
    e2e.start(e2e.path("no-such-folder/speaker.raw"))
    e2e.key("space")
    e2e.picture("main")
    e2e.key("F8")
    e2e.mouse(30, 400)
    time.sleep(0.2)
    e2e.hold(300)
    e2e.key("F10")
    e2e.mouse(0, 0)
    time.sleep(0.2)
    e2e.key("F5")
    time.sleep(1)
    e2e.picture("main")
    if not e2e.running():
        harness.fail("the program ended before F1")
    e2e.key("F1")
    e2e.expect_exit(0, "F1")
    if os.path.exists(e2e.path("no-such-folder")):
        harness.fail("something made the audio driver's folder")


harness.run_test(test)
