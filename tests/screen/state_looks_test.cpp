// Every look of the main screen comes back pixel for pixel when the state
// that drew it comes back: the speed mark and Record. (The direction
// buttons' own round trip is in the speed and direction tests.)
#include <gtest/gtest.h>

#include "headless_run.h"
#include "instrument_start.h"
#include "music/speed_direction.h"
#include "pc/pc.h"
#include "screen/buttons.h"
#include "screen_checks.h"
#include "state/program_state.h"

namespace {

struct RoundTrip {
  const char* name;
  void (*there)();
  void (*back)();
};

void ToRecordPressed() {
  SetTextStyle(TriplexFont, HorizDir, 4);
  ButtonDown(CommandButtons[RecordButton]);
}

void ToRecordRaised() {
  SetTextStyle(TriplexFont, HorizDir, 4);
  ButtonUp(CommandButtons[RecordButton]);
}

const RoundTrip kRoundTrips[] = {
    {"slowest speed", [] { SelectSpeedSlot(1); }, [] { SelectSpeedSlot(6); }},
    {"slot 8", [] { SelectSpeedSlot(8); }, [] { SelectSpeedSlot(6); }},
    {"fastest speed", [] { SelectSpeedSlot(11); }, [] { SelectSpeedSlot(6); }},
    {"record", ToRecordPressed, ToRecordRaised},
};

TEST(StateLooks, EveryRoundTripGivesBackTheStartScreen) {
  for (const RoundTrip& trip : kRoundTrips) {
    SCOPED_TRACE(trip.name);
    Pixels start, there, back;
    const RunResult run = RunHeadless("wait 100000\n", MakeRunFolder(), {}, [&] {
      StartInstrumentWithPointer();
      start = ScreenWithoutPointer();
      trip.there();
      there = ScreenWithoutPointer();
      trip.back();
      back = ScreenWithoutPointer();
    });
    ASSERT_EQ(run.exitCode, 0);
    // The way there shows: a look that drew nothing would come back trivially.
    EXPECT_GT(DifferingPixels(start, there), 0);
    EXPECT_TRUE(SameScreen(back, start));
  }
}

}  // namespace
