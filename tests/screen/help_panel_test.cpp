// The help panel: how it opens and closes, what a closing key does next, and
// the main screen coming back unchanged.
#include "screen/help_panel.h"

#include <gtest/gtest.h>

#include "headless_run.h"
#include "instrument_start.h"
#include "pc/pc.h"
#include "screen_checks.h"
#include "state/program_state.h"

namespace {

const std::string kStart = "key Enter\nwait 20\n";

// The screen of a run, and how the run ended.
struct Outcome {
  int exitCode;
  std::vector<std::uint8_t> screen;
  std::string speakerLog;
};

Outcome RunFromNotice(const std::string& script) {
  const RunResult run = RunHeadless(kStart + script, MakeRunFolder());
  return {run.exitCode, Framebuffer(), run.speakerLog};
}

// The page, its frame and the prompt are on the screen.
void ExpectPanelShown() {
  EXPECT_EQ(Pixel(110, 15), 15);  // frame, lit from the top left
  EXPECT_EQ(Pixel(530, 455), 0);
  EXPECT_EQ(Pixel(115, 240), 5);
  EXPECT_EQ(Pixel(120, 25), 0);  // page, sunk into the frame
  EXPECT_EQ(Pixel(520, 445), 15);
  EXPECT_EQ(Pixel(300, 440), 15);
  int promptPixels = 0;
  for (int y = 432; y < 440; ++y) {
    for (int x = 145; x < 145 + 41 * 8; ++x) promptPixels += Pixel(x, y) == 2;
  }
  EXPECT_GT(promptPixels, 100);
  EXPECT_EQ(state.helpDismissed, 0);
}

TEST(HelpPanel, F2OpensIt) {
  const Outcome shown = RunFromNotice("mouse 300 200\nwait 20\nkey F2\nwait 50\n");
  EXPECT_EQ(shown.exitCode, 125);  // the script ran out while the panel waited
  ExpectPanelShown();
  EXPECT_EQ(state.helpRequested, 1);  // cleared once the panel has closed
}

// F2 with a button held on a key: the held button ends the panel's wait at
// once, and the key sounds on while it is held.
TEST(HelpPanel, F2WithAButtonHeldClosesItAtOnceAndTheKeySoundsOn) {
  const Outcome idle = RunFromNotice("mouse 300 400 left\nwait 200\n");
  const Outcome closed = RunFromNotice("mouse 300 400 left\nwait 20\nkey F2\nwait 180\n");
  EXPECT_EQ(closed.exitCode, 125);
  EXPECT_EQ(closed.screen, idle.screen);
  EXPECT_EQ(state.helpRequested, 0);
  EXPECT_EQ(closed.speakerLog, idle.speakerLog);
  EXPECT_NE(closed.speakerLog.substr(closed.speakerLog.size() - 3), " 0\n") << closed.speakerLog;
}

TEST(HelpPanel, EscEnterOrBlankCloseItAndDoNothingElse) {
  const Outcome idle = RunFromNotice("mouse 300 200\nwait 200\n");
  for (const char* key : {"Esc", "Enter", "Space"}) {
    SCOPED_TRACE(key);
    const Outcome closed =
        RunFromNotice("mouse 300 200\nwait 20\nkey F2\nwait 50\nkey " + std::string(key) + "\nwait 130\n");
    EXPECT_EQ(closed.exitCode, 125);
    EXPECT_EQ(closed.screen, idle.screen);
    EXPECT_EQ(state.helpRequested, 0);
    EXPECT_EQ(state.forward, 1);
    EXPECT_EQ(state.speedSlot, 6);
    EXPECT_EQ(state.quitRequested, 0);
    EXPECT_TRUE(TheMachine().keys.empty());  // the closing key was read by the main loop
  }
}

TEST(HelpPanel, F2ClosingItOpensItAgain) {
  RunFromNotice("wait 20\nkey F2\nwait 50\nkey F2\nwait 50\n");
  ExpectPanelShown();
  EXPECT_TRUE(TheMachine().keys.empty());  // the second F2 was read: this is a second panel
}

TEST(HelpPanel, F1ClosingItEndsTheProgram) {
  const Outcome ended = RunFromNotice("wait 20\nkey F2\nwait 50\nkey F1\nwait 50\n");
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_EQ(state.quitAtOnce, 1);
  EXPECT_FALSE(TheMachine().graphicsShown);
}

TEST(HelpPanel, F2DuringARecordingOpensItWhenTheRecordingEnds) {
  RunFromNotice("wait 20\nkey F8\nwait 100\nkey F2\nwait 200\n");
  EXPECT_EQ(state.recording, 1);
  EXPECT_EQ(state.helpRequested, 1);
  EXPECT_EQ(Pixel(300, 440), 9);  // no page below the keyboard

  RunFromNotice("wait 20\nkey F8\nwait 100\nkey F2\nwait 200\nkey F10\nwait 200\n");
  EXPECT_EQ(state.recording, 0);
  ExpectPanelShown();
}

// The click that closes the panel takes it away at its press, and acts on
// nothing under it until it is let go: neither a key nor Record.
TEST(HelpPanel, AClickClosesItAtItsPressAndActsOnNothingUnderIt) {
  struct Case {
    const char* on;
    int x, y;
    const char* button;
    bool records;  // what the press acts as once it may: a tone, or a recording
  };
  const Case cases[] = {{"a key", 300, 400, "right", false}, {"Record", 575, 125, "left", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    const Outcome resting = RunFromNotice("mouse 300 200\nwait 70\nmouse " + at + "\nwait 100\n");
    // The panel open, then the click pressed there.
    const std::string pressed =
        "mouse 300 200\nwait 20\nkey F2\nwait 50\nmouse " + at + " " + c.button + "\n";
    const Outcome held = RunFromNotice(pressed + "wait 100\n");
    EXPECT_EQ(held.exitCode, 125);
    EXPECT_EQ(held.screen, resting.screen);  // the panel gone, the pointer where the mouse is
    const Outcome closed =
        RunFromNotice(pressed + "wait 50\nmouse " + at + "\nwait 20\nmouse 300 200\nwait 60\n");
    EXPECT_EQ(closed.exitCode, 125);
    EXPECT_EQ(closed.speakerLog, "");
    EXPECT_EQ(state.recording, 0);
    EXPECT_EQ(state.mouseButtons, 0);
    // Once let go, the next press acts.
    const Outcome next = RunFromNotice(pressed + "wait 50\nmouse " + at + "\nwait 20\nmouse " + at + " " +
                                       c.button + "\nwait 60\n");
    EXPECT_EQ(state.recording, c.records ? 1 : 0);
    EXPECT_EQ(next.speakerLog.empty(), c.records) << next.speakerLog;
  }
}

TEST(HelpPanel, AClickOnHelpOpensItUntilTheNextClick) {
  const Outcome held = RunFromNotice("mouse 130 125 left\nwait 100\n");
  EXPECT_EQ(held.exitCode, 125);
  ExpectPanelShown();
  EXPECT_EQ(Pixel(95, 125), 0);  // Help pressed, beside the panel
  EXPECT_EQ(Pixel(96, 150), 15);
  EXPECT_EQ(Pixel(100, 140), 1);

  const Outcome stillShown = RunFromNotice("mouse 130 125 left\nwait 50\nmouse 130 125\nwait 50\n");
  EXPECT_EQ(stillShown.exitCode, 125);
  ExpectPanelShown();

  const Outcome idle = RunFromNotice("mouse 300 200\nwait 200\n");
  const Outcome closed = RunFromNotice(
      "mouse 130 125 left\nwait 50\nmouse 130 125\nwait 50\nmouse 300 200 left\nwait 50\nmouse 300 200\n"
      "wait 50\n");
  EXPECT_EQ(closed.exitCode, 125);
  EXPECT_EQ(closed.screen, idle.screen);
}

TEST(HelpPanel, EveryPixelUnderItComesBack) {
  const RunResult run = RunHeadless("wait 10\nkey Esc\nwait 10\n", MakeRunFolder(), {}, [] {
    StartInstrument();
    // A screen with every colour in every strip, so that a strip put back
    // in the wrong place or a row lost shows.
    for (int y = 15; y <= 455; ++y) {
      for (int x = 110; x <= 530; ++x)
        TheMachine().pixels[PixelIndex(x, y)] = static_cast<std::uint8_t>((x * 3 + y * 5) % 16);
    }
    const auto before = Framebuffer();
    ShowHelp();
    EXPECT_EQ(Framebuffer(), before);
    EXPECT_EQ(state.helpDismissed, 0);
    EXPECT_EQ(state.mouseButtons, 0);
    EXPECT_FALSE(TheMachine().keys.empty());  // the Esc that closed it waits to be read
  });
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
