// What a display is sent of the screen: only the area that changed.
#include "platform/shown_screen.h"

#include <gtest/gtest.h>

#include "headless_run.h"
#include "platform/pc.h"

namespace {

std::string Describe(const ScreenArea& a) {
  return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
         std::to_string(a.height);
}

TEST(ShownScreen, SendsWhatChangedAndAllOfItWhenThePictureWasLost) {
  const auto dir = MakeRunFolder(false);
  RunHeadless("", dir, {}, [&] {
    InitGraph(VGA, VGAHi, "");
    ShownScreen shown;
    EXPECT_TRUE(shown.Due());
    EXPECT_EQ(Describe(shown.Update()), "0,0 640x480");
    EXPECT_FALSE(shown.Due());
    SetFillStyle(SolidFill, 9);
    Bar(16, 285, 43, 435);
    SetColor(14);
    Line(600, 10, 639, 10);
    EXPECT_TRUE(shown.Due());
    EXPECT_EQ(Describe(shown.Update()), "16,10 624x426");
    // Drawn over with what it already shows: due, but nothing to send.
    Bar(16, 285, 43, 435);
    EXPECT_TRUE(shown.Due());
    EXPECT_EQ(Describe(shown.Update()), "0,0 0x0");
    shown.Forget();
    EXPECT_EQ(Describe(shown.Update()), "0,0 640x480");
    TextMode(80);
    EXPECT_EQ(Describe(shown.Update()), "0,0 640x400");
    EXPECT_EQ(shown.Image().height, 400);
  });
}

}  // namespace
