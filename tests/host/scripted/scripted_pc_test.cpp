// The scripted PC: its clock, its script lines, its screenshots and speaker log.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

#include "headless_run.h"
#include "pc/key_codes.h"
#include "pc/key_names.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

ScriptedBackend& Scripted() { return static_cast<ScriptedBackend&>(TheBackend()); }

TEST(ScriptedPc, LinesTakeEffectWhenTheClockReachesTheirTime) {
  const auto dir = MakeRunFolder(false);
  std::int64_t keySeenUs = -1;
  std::int64_t mouseSeenUs = -1;
  const RunResult run = RunHeadless("wait 5\nkey a\nwait 2\nmouse 10 20 left\nwait 100\n", dir, {}, [&] {
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    while (keySeenUs < 0 || mouseSeenUs < 0) {
      if (keySeenUs < 0 && KeyPressed()) keySeenUs = Scripted().NowUs();
      MouseInterrupt(ax, bx, cx, dx);
      if (mouseSeenUs < 0 && bx == 1) {
        mouseSeenUs = Scripted().NowUs();
        EXPECT_EQ(cx, 10);
        EXPECT_EQ(dx, 20);
      }
    }
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_GE(keySeenUs, 5000);
  EXPECT_LE(keySeenUs, 5020);
  EXPECT_GE(mouseSeenUs, 7000);
  EXPECT_LE(mouseSeenUs, 7020);
}

TEST(ScriptedPc, DelayMovesTheClockExactlyAndHidesAPressInsideIt) {
  const auto dir = MakeRunFolder(false);
  RunHeadless("wait 3\nmouse 0 0 left\nwait 4\nmouse 0 0 none\nwait 50\n", dir, {}, [] {
    Delay(20);
    EXPECT_EQ(Scripted().NowUs(), 20000);
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    MouseInterrupt(ax, bx, cx, dx);
    EXPECT_EQ(bx, 0);
    EXPECT_EQ(Scripted().NowUs(), 20010);
  });
}

TEST(ScriptedPc, ReadKeyWaitsStraightToTheNextLine) {
  const auto dir = MakeRunFolder(false);
  RunHeadless("wait 700\nkey F7\nwait 10\n", dir, {}, [] {
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(Scripted().NowUs(), 700000);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), kScanF7);
  });
}

TEST(ScriptedPc, RunsOutWith125OnceTheClockPassesTheLastWait) {
  const auto dir = MakeRunFolder(false);
  std::int64_t lastUs = 0;
  const RunResult run = RunHeadless("wait 30\n", dir, {}, [&] {
    for (;;) {
      lastUs = Scripted().NowUs();
      Delay(1);
    }
  });
  EXPECT_EQ(run.exitCode, 125);
  EXPECT_EQ(lastUs, 30000);
  EXPECT_EQ(RunHeadless("", dir, {}, [] { ReadKey(); }).exitCode, 125);
}

TEST(ScriptedPc, KeyNamesGivePcCodes) {
  struct Case {
    const char* name;
    bool extended;
    int code;
  };
  const Case cases[] = {
      {"a", false, 'a'},    {",", false, ','},       {"D", false, 'D'},      {"F1", true, 59},
      {"F10", true, 68},    {"F11", true, 133},      {"F12", true, 134},     {"Esc", false, 27},
      {"Enter", false, 13}, {"Backspace", false, 8}, {"Tab", false, 9},      {"Space", false, 32},
      {"Up", true, 72},     {"Down", true, 80},      {"Left", true, 75},     {"Right", true, 77},
      {"Home", true, 71},   {"End", true, 79},       {"PgUp", true, 73},     {"PgDn", true, 81},
      {"Ins", true, 82},    {"Del", true, 83},       {"Alt+Z", true, 44},    {"Alt+C", true, 46},
      {"Ctrl+A", false, 1}, {"Ctrl+Z", false, 26},   {"Ctrl+F7", true, 100}, {"Alt+x", true, 45},
      {"Alt+A", true, 30},  {"Alt+M", true, 50},     {"Alt+Q", true, 16},    {"Alt+P", true, 25},
      {"f5", true, 63},     {"Alt+F10", true, 113},  {"Alt+1", true, 120},   {"Alt+0", true, 129},
  };
  for (const Case& c : cases) {
    const auto key = KeyFromName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->extended, c.extended) << c.name;
    EXPECT_EQ(key->code, c.code) << c.name;
  }
  EXPECT_FALSE(KeyFromName("Bogus"));
  for (const char* name : {"F13", "F0", "Ctrl+F11", "F1x"}) EXPECT_FALSE(KeyFromName(name)) << name;
}

TEST(ScriptedPc, KeyNamesGiveTheScanCodesOfTheirPlaces) {
  struct Case {
    const char* name;
    int scanCode;
  };
  const Case cases[] = {
      {"z", 44},     {"Z", 44},   {",", 51},     {"<", 51},      {"/", 53},       {"?", 53},
      {"q", 16},     {"2", 3},    {"@", 3},      {"0", 11},      {"=", 13},       {"]", 27},
      {"}", 27},     {"a", 30},   {";", 39},     {"`", 41},      {"\\", 43},      {"|", 43},
      {"Space", 57}, {" ", 57},   {"Esc", 1},    {"Tab", 15},    {"Enter", 28},   {"Backspace", 14},
      {"F1", 59},    {"F10", 68}, {"F11", 87},   {"F12", 88},    {"Left", 75},    {"Right", 77},
      {"Home", 71},  {"Del", 83}, {"Alt+Z", 44}, {"Ctrl+c", 46}, {"Ctrl+F1", 59}, {"Alt+1", 2},
  };
  for (const Case& c : cases) {
    const auto scanCode = ScanCodeFromName(c.name);
    ASSERT_TRUE(scanCode) << c.name;
    EXPECT_EQ(*scanCode, c.scanCode) << c.name;
  }
  EXPECT_FALSE(ScanCodeFromName("Bogus"));
  EXPECT_FALSE(ScanCodeFromName("Alt+"));
  EXPECT_FALSE(ScanCodeFromName("\t"));
}

// The transitions waiting now, as "+44" for a key down, "-44" up and "lost".
std::string TakeTransitions() {
  std::string taken;
  while (const auto transition = NextKeyTransition()) {
    if (!taken.empty()) taken += ' ';
    if (transition->change == KeyChange::FocusLost) {
      taken += "lost";
    } else {
      taken += (transition->change == KeyChange::Down ? "+" : "-") + std::to_string(transition->scanCode);
    }
  }
  return taken;
}

std::string Down(int scanCode) { return "+" + std::to_string(scanCode); }
std::string Up(int scanCode) { return "-" + std::to_string(scanCode); }

// The codes ReadKey gives now, each followed by a blank.
std::string TakeCodes() {
  std::string codes;
  while (KeyPressed()) codes += std::to_string(ReadKey()) + ' ';
  return codes;
}

std::string Codes(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text += std::to_string(code) + ' ';
  return text;
}

constexpr int kScanComma = 51;  // the place of the comma key

TEST(ScriptedPc, DownTypesOnceAndHoldsTheKeyUntilUp) {
  const auto dir = MakeRunFolder(false);
  RunHeadless("wait 5\ndown ,\nwait 5\ndown ,\ndown Left\nwait 5\nup ,\nup Left\nup z\nkey x\nwait 5\n", dir,
              {}, [] {
                Delay(6);
                EXPECT_EQ(TakeCodes(), Codes({','}));
                EXPECT_EQ(TakeTransitions(), Down(kScanComma));
                Delay(5);
                // Held on, the key types again, an auto-repeat; it does not go down again.
                EXPECT_EQ(TakeCodes(), Codes({',', 0, kScanLeft}));
                EXPECT_EQ(TakeTransitions(), Down(kScanLeft));
                Delay(5);
                // A key let go that was not down is no transition; "key" is none.
                EXPECT_EQ(TakeCodes(), Codes({'x'}));
                EXPECT_EQ(TakeTransitions(), Up(kScanComma) + " " + Up(kScanLeft));
              });
}

TEST(ScriptedPc, LosingTheFocusLetsGoOfEveryKeyDown) {
  const auto dir = MakeRunFolder(false);
  RunHeadless("wait 10\n", dir, {}, [] {
    const std::uint8_t z = kScanLetters['z' - 'a'];
    const std::uint8_t x = kScanLetters['x' - 'a'];
    PushKeyDown(z);
    PushKeyDown(x);
    PushFocusLost();
    PushKeyUp(z);
    PushKeyDown(x);
    EXPECT_EQ(TakeTransitions(), Down(z) + " " + Down(x) + " lost " + Down(x));
  });
}

TEST(ScriptedPc, TypeKeepsBlanksAndExtendedKeysComeAsTwoCodes) {
  const auto dir = MakeRunFolder(false);
  RunHeadless("type a b \nkey F5\nwait 10\n", dir, {}, [] {
    Delay(1);
    std::string typed;
    while (KeyPressed()) typed.push_back(static_cast<char>(ReadKey()));
    EXPECT_EQ(typed, std::string("a b ") + '\0' + static_cast<char>(kScanF5));
  });
}

TEST(ScriptedPc, BadLinesAreReportedWithTheirNumber) {
  const auto dir = MakeRunFolder(false);
  for (const char* script :
       {"# fine\njump 3\n", "\nkey Nothing\n", "\nmouse 3\n", "\nwait x\n", "\ndown Nothing\n", "\nup\n"}) {
    try {
      RunHeadless(script, dir, {}, [] { Delay(1); });
      ADD_FAILURE() << script;
    } catch (const ScriptError& error) {
      EXPECT_NE(error.message.find("script line 2"), std::string::npos) << error.message;
    }
  }
}

// What a script did before a bad line has had its effect: the error comes
// when the clock reaches the bad line's time, not when it is read ahead.
TEST(ScriptedPc, ABadLineIsToldAtItsOwnTime) {
  const auto dir = MakeRunFolder(false);
  for (const char* bad : {"bogus", "wait x"}) {
    std::int64_t releaseSeenUs = -1;
    std::int64_t lastUs = -1;
    try {
      RunHeadless(std::string("mouse 0 0 left\nwait 6\nmouse 0 0\nwait 5\n") + bad + "\n", dir, {}, [&] {
        std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
        for (;;) {
          lastUs = Scripted().NowUs();
          MouseInterrupt(ax, bx, cx, dx);
          if (releaseSeenUs < 0 && bx == 0 && lastUs > 0) releaseSeenUs = lastUs;
          Delay(1);
        }
      });
      ADD_FAILURE() << bad;
    } catch (const ScriptError& error) {
      EXPECT_NE(error.message.find("script line 5"), std::string::npos) << error.message;
    }
    EXPECT_GE(releaseSeenUs, 6000) << bad;
    EXPECT_LE(releaseSeenUs, 7020) << bad;
    EXPECT_GE(lastUs, 10000) << bad;
  }
}

// Width and height of a PNG file.
std::pair<int, int> PngSize(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {0, 0};
  const std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  return size;
}

TEST(ScriptedPc, ShotsShowTheTextScreenOrTheGraphics) {
  const auto dir = MakeRunFolder(false);
  RunHeadless("shot text.png\nwait 5\nshot graphics.png\nwait 5\n", dir, {}, [] {
    WriteLine("hello");
    Delay(2);
    InitGraph(VGA, VGAHi, "");
    Delay(10);
  });
  EXPECT_EQ(PngSize(dir / "text.png"), std::make_pair(640, 400));
  EXPECT_EQ(PngSize(dir / "graphics.png"), std::make_pair(640, 480));
}

TEST(ScriptedPc, SpeakerLogHasOneLinePerChange) {
  const auto dir = MakeRunFolder(false);
  const RunResult run = RunHeadless("wait 100\n", dir, {}, [] {
    Sound(139);
    Delay(23);
    Sound(139);  // unchanged: no line
    Delay(2);
    NoSound();
    NoSound();
    Delay(1);
    Sound(1052);
  });
  EXPECT_EQ(run.speakerLog, "0.000 139\n25.000 0\n26.000 1052\n");
}

}  // namespace
