// The speed slider, its scale and mark, the direction buttons and their keys.
#include "music/speed_direction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "headless_run.h"
#include "music_fixture.h"
#include "screen/playback_controls.h"

namespace {

struct SlotLook {
  int markX;
  int stepDelayMs;
};
// Slots 1 to 11 as the user sees them: where the mark stands, how long a step is.
constexpr std::array<SlotLook, 11> kSlots{{{71, 46},
                                           {88, 38},
                                           {105, 33},
                                           {122, 29},
                                           {139, 26},
                                           {155, 23},
                                           {171, 20},
                                           {185, 17},
                                           {205, 15},
                                           {224, 13},
                                           {241, 11}}};
const SlotLook& Slot(int slot) { return kSlots[static_cast<std::size_t>(slot - 1)]; }

void ExpectSlot(int slot, const std::string& where) {
  EXPECT_EQ(state.speedSlot, slot) << where;
  EXPECT_EQ(state.stepDelayMs, Slot(slot).stepDelayMs) << where;
  EXPECT_EQ(state.speedMarkX, Slot(slot).markX) << where;
}

// The mark is a vertical line three pixels wide in colour 10 over y 215..235.
bool MarkDrawnAt(int x) {
  for (int y = 215; y <= 235; ++y) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (Pixel(x + dx, y) != 10) return false;
    }
  }
  return true;
}

void RunInstrument(const std::function<void()>& test) {
  const auto dir = MakeRunFolder();
  const RunResult run = RunHeadless("wait 100000\n", dir, {}, [&] {
    StartInstrumentWithPointer();
    test();
  });
  EXPECT_EQ(run.exitCode, 0);
}

TEST(SpeedSlider, BandsAndTheirEdges) {
  struct Case {
    int x, y;
    int slot;  // 0: outside the slider, nothing selected
  };
  const Case cases[] = {
      {66, 225, 0},   {67, 225, 1},  {69, 225, 1},   {79, 225, 1},   {80, 225, 2},   {96, 225, 2},
      {97, 225, 3},   {113, 225, 3}, {114, 225, 4},  {130, 225, 4},  {131, 225, 5},  {147, 225, 5},
      {148, 225, 6},  {164, 225, 6}, {165, 225, 7},  {181, 225, 7},  {182, 225, 8},  {198, 225, 8},
      {199, 225, 9},  {215, 225, 9}, {216, 225, 10}, {232, 225, 10}, {233, 225, 11}, {243, 225, 11},
      {245, 225, 11}, {246, 225, 0}, {100, 214, 0},  {100, 215, 3},  {100, 235, 3},  {100, 236, 0},
  };
  RunInstrument([&] {
    for (const Case& c : cases) {
      for (int buttons : {1, 2}) {
        // Start from a slot the click must change, or from 6 when it must not.
        const int from = c.slot == 0 ? 6 : (c.slot == 1 ? 11 : 1);
        SelectSpeedSlot(from);
        SetMouse(c.x, c.y, buttons);
        HandleSpeedSlider();
        const std::string where = "x " + std::to_string(c.x) + " y " + std::to_string(c.y);
        ExpectSlot(c.slot == 0 ? from : c.slot, where);
      }
    }
  });
}

TEST(SpeedSlider, BothButtonsSelectNothing) {
  RunInstrument([] {
    const auto version = TheMachine().screenVersion;
    SetMouse(105, 225, 3);
    HandleSpeedSlider();
    ExpectSlot(6, "both buttons");
    EXPECT_EQ(TheMachine().screenVersion, version);
  });
}

TEST(SpeedSlider, HoldingOnABandDrawsOnlyOnce) {
  RunInstrument([] {
    SetMouse(105, 225, 1);
    MainTick();
    ExpectSlot(3, "first tick");
    EXPECT_TRUE(MarkDrawnAt(105));
    EXPECT_FALSE(MarkDrawnAt(155));
    const auto version = TheMachine().screenVersion;
    for (int i = 0; i < 5; ++i) MainTick();
    EXPECT_EQ(TheMachine().screenVersion, version);
  });
}

TEST(SpeedSlider, DraggingSelectsEachBandInTurn) {
  RunInstrument([] {
    for (int slot = 1; slot <= 11; ++slot) {
      SetMouse(Slot(slot).markX, 225, 1);
      MainTick();
      ExpectSlot(slot, "drag to slot " + std::to_string(slot));
      EXPECT_TRUE(MarkDrawnAt(Slot(slot).markX));
    }
  });
}

TEST(SpeedKeys, StepOneSlotPerTickAndStopAtTheEnds) {
  RunInstrument([] {
    SetMouse(500, 50, 0);
    for (int slot = 5; slot >= 1; --slot) {
      PushKeyCode(',');
      MainTick();
      ExpectSlot(slot, "comma to slot " + std::to_string(slot));
      EXPECT_TRUE(MarkDrawnAt(Slot(slot).markX));
    }
    const auto atSlot1 = TheMachine().screenVersion;
    PushKeyCode(',');
    MainTick();
    ExpectSlot(1, "comma at slot 1");
    EXPECT_EQ(TheMachine().screenVersion, atSlot1);

    SelectSpeedSlot(11);
    const auto atSlot11 = TheMachine().screenVersion;
    PushKeyCode('.');
    MainTick();
    ExpectSlot(11, "full stop at slot 11");
    EXPECT_EQ(TheMachine().screenVersion, atSlot11);
    PushKeyCode(',');
    MainTick();
    ExpectSlot(10, "comma from slot 11");
  });
}

TEST(SpeedKeys, AClickOnTheSliderWinsOverAKeyInTheSameTick) {
  RunInstrument([] {
    PushKeyCode('.');
    SetMouse(105, 225, 1);
    MainTick();
    ExpectSlot(3, "click and key");
  });
}

TEST(SpeedScale, SlotEightsMarkCoversTheTickAt186AndIsWipedAfter) {
  RunInstrument([] {
    SelectSpeedSlot(8);
    EXPECT_TRUE(MarkDrawnAt(185));
    SelectSpeedSlot(9);
    EXPECT_TRUE(MarkDrawnAt(205));
    // The old mark's three columns are background again, crossed by the axis
    // and, at 186, by the tick.
    for (int x = 184; x <= 186; ++x) {
      for (int y = 215; y <= 235; ++y) {
        const bool scale = y == 225 || (x == 186 && y >= 220 && y <= 230);
        EXPECT_EQ(Pixel(x, y), scale ? 0 : 9) << "x " << x << " y " << y;
      }
    }
  });
}

TEST(SpeedScale, LinesOfTheScale) {
  RunInstrument([] {
    SetFillStyle(SolidFill, 9);
    Bar(60, 210, 250, 240);
    state.speedMarkX = 300;  // wipe somewhere harmless
    DrawSpeedScale();
    for (int x = 70; x <= 242; ++x) EXPECT_EQ(Pixel(x, 225), 0) << "axis x " << x;
    for (int x : {70, 155, 242}) {
      EXPECT_EQ(Pixel(x, 215), 0) << x;
      EXPECT_EQ(Pixel(x, 235), 0) << x;
    }
    for (int x : {88, 105, 122, 139, 171, 186, 205, 224}) {
      EXPECT_EQ(Pixel(x, 220), 0) << x;
      EXPECT_EQ(Pixel(x, 230), 0) << x;
      EXPECT_NE(Pixel(x, 219), 0) << x;
      EXPECT_NE(Pixel(x, 231), 0) << x;
    }
  });
}

// Fill colours inside the two direction buttons, away from labels and edges.
int BackwardFill() { return Pixel(332, 243); }
int ForwardFill() { return Pixel(427, 243); }

TEST(DirectionButtons, ClickSwitchesOnceAndOnlyTheOtherButtonActs) {
  RunInstrument([] {
    for (int buttons : {1, 2}) {
      SetMouse(460, 220, buttons);  // ">>" while forward
      auto version = TheMachine().screenVersion;
      HandleDirectionButtons();
      EXPECT_EQ(state.forward, 1);
      EXPECT_EQ(TheMachine().screenVersion, version);

      SetMouse(330, 195, buttons);  // "<<", its top-left corner
      HandleDirectionButtons();
      EXPECT_EQ(state.forward, 0);
      EXPECT_EQ(state.directionStep, -1);
      EXPECT_EQ(BackwardFill(), 1);
      EXPECT_EQ(ForwardFill(), 5);
      version = TheMachine().screenVersion;
      HandleDirectionButtons();  // still held
      EXPECT_EQ(TheMachine().screenVersion, version);

      SetMouse(500, 245, buttons);  // ">>", its bottom-right corner
      HandleDirectionButtons();
      EXPECT_EQ(state.forward, 1);
      EXPECT_EQ(state.directionStep, 1);
      EXPECT_EQ(BackwardFill(), 5);
      EXPECT_EQ(ForwardFill(), 1);
    }
  });
}

TEST(DirectionButtons, EdgesAndBothButtons) {
  struct Case {
    int x, y, buttons;
  };
  const Case cases[] = {{329, 220, 1}, {406, 220, 1}, {360, 194, 1},
                        {360, 246, 1}, {360, 220, 3}, {360, 220, 0}};
  RunInstrument([&] {
    const auto version = TheMachine().screenVersion;
    for (const Case& c : cases) {
      SetMouse(c.x, c.y, c.buttons);
      HandleDirectionButtons();
      EXPECT_EQ(state.forward, 1) << c.x << "," << c.y << " buttons " << c.buttons;
    }
    EXPECT_EQ(TheMachine().screenVersion, version);
  });
}

TEST(DirectionButtons, TheDKeyTogglesAlsoWhileRecording) {
  RunInstrument([] {
    state.recording = 1;
    state.recordPos = 5;
    SetMouse(500, 50, 0);
    PushKeyCode('d');
    MainTick();
    EXPECT_EQ(state.forward, 0);
    EXPECT_EQ(state.directionStep, -1);
    EXPECT_EQ(BackwardFill(), 1);
    EXPECT_EQ(ForwardFill(), 5);
    EXPECT_EQ(state.recording, 1);
    EXPECT_EQ(state.recordPos, 6);
    PushKeyCode('D');  // F10's code: stops the recording, keeps the direction
    MainTick();
    EXPECT_EQ(state.forward, 0);
    PushKeyCode('d');
    MainTick();
    EXPECT_EQ(state.forward, 1);
    EXPECT_EQ(BackwardFill(), 5);
    EXPECT_EQ(ForwardFill(), 1);
  });
}

// Where a light edge meets a dark one, the pair drawn last owns the corner:
// at start both buttons end with their light edges; a switch to forwards
// raises the backward button dark edges last, a switch backwards presses it
// dark edges last.
TEST(DirectionButtons, CornersWhereLightMeetsDarkFollowEachDrawing) {
  struct Corners {
    int topRight, bottomLeft;
  };
  struct Look {
    const char* after;
    void (*draw)();
    Corners backward, forward;
  };
  const Look looks[] = {
      {"start", [] {}, {15, 15}, {15, 15}},
      {"a switch backwards", SetDirectionBackward, {0, 0}, {15, 15}},
      {"a switch forwards", SetDirectionForward, {0, 0}, {15, 15}},
  };
  RunInstrument([&] {
    state.pointerX = -1;  // off the screen
    const Pixels start(TheMachine().pixels.begin(), TheMachine().pixels.end());
    for (const Look& look : looks) {
      look.draw();
      EXPECT_EQ(Pixel(405, 195), look.backward.topRight) << look.after;
      EXPECT_EQ(Pixel(330, 245), look.backward.bottomLeft) << look.after;
      EXPECT_EQ(Pixel(500, 195), look.forward.topRight) << look.after;
      EXPECT_EQ(Pixel(425, 245), look.forward.bottomLeft) << look.after;
    }
    // Back forwards, the screen is the start's but for those two corners.
    EXPECT_EQ(DifferingPixels(start, Pixels(TheMachine().pixels.begin(), TheMachine().pixels.end())), 2);
  });
}

TEST(DirectionButtons, RedrawingTakesThePointerOffAndPutsItBack) {
  RunInstrument([] {
    state.pointerX = -1;  // off the screen: the toggles draw nothing
    SetDirectionForward();
    const Pixels expected(TheMachine().pixels.begin(), TheMachine().pixels.end());
    state.pointerX = 365;
    state.pointerY = 215;
    TogglePointer();  // the pointer over "<<"
    SetDirectionBackward();
    SetDirectionForward();
    TogglePointer();
    EXPECT_EQ(DifferingPixels(expected, Pixels(TheMachine().pixels.begin(), TheMachine().pixels.end())), 0);
  });
}

}  // namespace
