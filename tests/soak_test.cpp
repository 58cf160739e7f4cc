// A long run of random input: mouse moves and button changes aimed at the
// screen's controls, every PC key code, now and then the window's close
// button, at random moments, seeded. After every tick the positions stay in
// their ranges, the speed fields agree with the slot, the screen without the
// pointer is exactly the main screen that the state calls for (Record and
// the direction buttons as the state says, the speed mark at its slot, no
// pointer or finger pixels left behind), and a recording that has come to
// count as saved is in a file, while the disk is full for one write in eight.
//
// NOTERAMA_SOAK_SEED=N replays the one seed N; NOTERAMA_SOAK_TICKS=N sets the
// ticks per seed.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "files/recording_file_io.h"
#include "files/recording_files.h"
#include "fuzz_run.h"
#include "headless_run.h"
#include "music/note_table.h"
#include "music/speed_direction.h"
#include "pc/backend.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "screen/buttons.h"
#include "screen/pointer.h"
#include "shell/main_loop.h"
#include "state/program_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSeeds = 8;
constexpr long kTicksPerSeed = 100000;

// The eleven speed slots: the mark's x and the delay of each.
constexpr std::array<int, 11> kMarkX{71, 88, 105, 122, 139, 155, 171, 185, 205, 224, 241};
constexpr std::array<int, 11> kStepDelayMs{46, 38, 33, 29, 26, 23, 20, 17, 15, 13, 11};

struct Area {
  int x1, y1, x2, y2;
  int weight;
};

// Where the mouse goes: the controls, the keyboard, the answer buttons, the
// screen's edges (where the pointer is not drawn) and anywhere.
constexpr std::array<Area, 10> kMouseAreas{{
    {0, 0, 639, 479, 16},      // anywhere
    {0, 250, 639, 479, 20},    // the keys and the rows around them
    {8, 98, 632, 152, 16},     // the command buttons
    {60, 210, 250, 240, 10},   // the speed slider
    {326, 191, 504, 249, 8},   // the direction buttons
    {210, 236, 395, 290, 10},  // Yes and No
    {0, 0, 0, 479, 5},         // the left edge
    {0, 0, 639, 0, 5},         // the top edge
    {625, 0, 639, 479, 5},     // where the pointer would pass the right edge
    {0, 470, 639, 479, 5},     // the bottom, where the pointer is cut off
}};

// Characters a user of the program types: the keys of the tick, the
// questions and the name field.
constexpr char kUsefulCharacters[] = "d,.yYnN\x1b\r\b abcs0<=>?BCD@A";

constexpr std::array<std::string_view, 4> kNames{"a", "tune", "take2", "x"};

// The PC of the soak: a virtual clock and random events due at random times.
class SoakBackend final : public Backend {
 public:
  explicit SoakBackend(std::uint32_t seed) : random_(seed) { Schedule(); }

  double NowMs() override { return static_cast<double>(nowUs_) / 1000.0; }
  void Delay(std::uint16_t ms) override { Advance(static_cast<std::int64_t>(ms) * 1000); }
  void Poll() override {
    Advance(10);
    if (--pollsLeft_ <= 0) Fire();
  }
  // The program waits for a key: the next event comes at once.
  void WaitForKey() override { Fire(); }
  MouseReading Mouse() override { return mouse_; }
  bool HasGraphics() override { return true; }
  void SpeakerChanged(std::uint16_t) override {}
  void SpeakerSetBy(SpeakerSource) override {}

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::size_t Pick(std::size_t size) {
    return static_cast<std::size_t>(Uniform(0, static_cast<int>(size) - 1));
  }

  void Advance(std::int64_t us) {
    const std::int64_t target = nowUs_ + us;
    while (nextEventUs_ <= target) {
      nowUs_ = nextEventUs_;
      Fire();
    }
    nowUs_ = target;
  }

  void Fire() {
    Happen();
    Schedule();
  }

  // The next event comes after a few polls or a few waits, whichever runs
  // out first, so that the idle main loop, whose passes take microseconds,
  // and recording and playback, whose steps take 20 ms and more, both see an
  // event every few ticks; now and then the user pauses.
  void Schedule() {
    const bool pause = Uniform(0, 99) < 3;
    pollsLeft_ = pause ? Uniform(100, 3000) : Uniform(1, 30);
    nextEventUs_ = nowUs_ + (pause ? Uniform(0, 1000000) : Uniform(0, 40000));
  }

  void Happen() {
    const int kind = Uniform(0, 999);
    if (kind < 550) {
      MoveMouse();
    } else if (kind < 995) {
      PressKey();
    } else {
      TheMachine().closeRequested = true;
    }
  }

  void MoveMouse() {
    int total = 0;
    for (const Area& area : kMouseAreas) total += area.weight;
    int pick = Uniform(0, total - 1);
    const Area* area = &kMouseAreas[0];
    for (const Area& a : kMouseAreas) {
      if (pick < a.weight) {
        area = &a;
        break;
      }
      pick -= a.weight;
    }
    const int buttons = Uniform(0, 99);
    mouse_.x = Uniform(area->x1, area->x2);
    mouse_.y = Uniform(area->y1, area->y2);
    mouse_.buttons = buttons < 40 ? 0 : buttons < 75 ? 1 : buttons < 90 ? 2 : 3;
  }

  // F1 and its character quit at once: let one in a hundred through, so
  // that the run does not end every few seconds but ends now and then.
  void PressKey() {
    if (Uniform(0, 99) < 4) {
      TypeName();
      return;
    }
    const int kind = Uniform(0, 99);
    bool extended = false;
    std::uint8_t code = 0;
    if (kind < 25) {
      extended = true;
      code = static_cast<std::uint8_t>(kScanF1 + Uniform(0, kNumberedFunctionKeys - 1));
    } else if (kind < 50) {
      code = static_cast<std::uint8_t>(kUsefulCharacters[Pick(sizeof kUsefulCharacters - 1)]);
    } else {
      extended = Uniform(0, 1) == 1;
      code = static_cast<std::uint8_t>(Uniform(0, 255));
    }
    if (code == kScanF1 && Uniform(0, 99) != 0) code = extended ? kScanF2 : 'd';
    if (extended) {
      PushExtendedKey(code);
    } else {
      PushKeyCode(code);
    }
  }

  // A name of a few recordings and Enter, typed at once, so that saves and
  // loads get through now and then: random keys rarely make a usable name.
  void TypeName() {
    for (char c : kNames[Pick(kNames.size())]) PushKeyCode(static_cast<std::uint8_t>(c));
    PushKeyCode(kEnterKey);
  }

  std::mt19937 random_;
  std::int64_t nowUs_ = 0;
  std::int64_t nextEventUs_ = 0;
  int pollsLeft_ = 0;
  MouseReading mouse_;
};

using Screen = std::vector<std::uint8_t>;
// recording, forward, speed slot, direction switched since start
using Look = std::tuple<int, int, int, int>;

// The main screen for every combination of Record, direction and speed slot,
// drawn by the program's own procedures on a fresh screen with the pointer
// off it; forwards both as at start and as a switch draws it.
std::map<Look, Screen> DrawEveryLook() {
  std::map<Look, Screen> looks;
  StartInstrumentWithPointer();
  const Screen start = ScreenWithoutPointer();
  for (int recording = 0; recording <= 1; ++recording) {
    for (const auto& [forward, switched] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
      for (int slot = 1; slot <= 11; ++slot) {
        std::copy(start.begin(), start.end(), TheMachine().pixels.begin());
        state.forward = 1;
        state.directionStep = 1;
        state.speedSlot = 6;
        state.stepDelayMs = 23;
        state.speedMarkX = 155;
        if (recording == 1) {
          SetTextStyle(TriplexFont, HorizDir, 4);
          ButtonDown(CommandButtons[RecordButton]);
        }
        if (switched == 1) SetDirectionBackward();
        if (forward == 1 && switched == 1) SetDirectionForward();
        SelectSpeedSlot(slot);
        looks[{recording, forward, slot, switched}] = ScreenWithoutPointer();
      }
    }
  }
  return looks;
}

std::string DescribeDifference(const Screen& seen, const Screen& expected) {
  int count = 0;
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (seen[at] == expected[at]) continue;
    ++count;
    left = std::min(left, i % kScreenWidth);
    right = std::max(right, i % kScreenWidth);
    top = std::min(top, i / kScreenWidth);
    bottom = std::max(bottom, i / kScreenWidth);
  }
  std::ostringstream text;
  text << count << " pixels differ in (" << left << "," << top << ")-(" << right << "," << bottom << ")";
  int shown = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight && shown < 4; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (seen[at] == expected[at]) continue;
    text << "; (" << i % kScreenWidth << "," << i / kScreenWidth << ") is " << int{seen[at]} << " not "
         << int{expected[at]};
    ++shown;
  }
  return text.str();
}

bool IsKeyTone(std::uint16_t hz) {
  for (int code = 1; code <= 36; ++code) {
    if (NoteFrequency(code) == hz) return true;
  }
  return false;
}

// What the last look at the screen saw; a screen that has not changed since
// under the same state need not be looked at again.
struct LastLook {
  std::uint64_t screenVersion = ~std::uint64_t{0};
  Look look;
  std::int16_t pointerX = 0, pointerY = 0;
};

// Empty when all is well, else what is wrong. switched: whether the direction
// has been switched since the program started, as far as seen.
std::string CheckAfterTick(const std::map<Look, Screen>& looks, LastLook& last, int& switched) {
  if (state.playPos < 1 || state.playPos > 29999) return "playPos " + std::to_string(state.playPos);
  if (state.recordPos < 1 || state.recordPos > 30000) return "recordPos " + std::to_string(state.recordPos);
  if (state.speedSlot < 1 || state.speedSlot > 11) return "speedSlot " + std::to_string(state.speedSlot);
  const auto slot = static_cast<std::size_t>(state.speedSlot - 1);
  if (state.stepDelayMs != kStepDelayMs[slot] || state.speedMarkX != kMarkX[slot]) {
    return "slot " + std::to_string(state.speedSlot) + " with delay " + std::to_string(state.stepDelayMs) +
           " and mark at " + std::to_string(state.speedMarkX);
  }
  if (state.directionStep != (state.forward == 1 ? 1 : -1)) return "direction step against the direction";
  if (state.recording == 0 && state.resumeRecordPos != state.recordPos) return "resume position off the end";
  const std::uint16_t hz = TheMachine().speakerHz;
  if (hz != 0 && !IsKeyTone(hz)) return "the speaker sounds " + std::to_string(hz) + " Hz";
  if (state.forward == 0) switched = 1;
  Look look{state.recording, state.forward, state.speedSlot, switched};
  if (TheMachine().screenVersion == last.screenVersion && look == last.look &&
      state.pointerX == last.pointerX && state.pointerY == last.pointerY) {
    return {};
  }
  const Screen seen = ScreenWithoutPointer();
  // One tick can switch backwards and forwards again (the d key, then a
  // click on ">>"): forwards as a switch draws it is then the first sign.
  const Look switchedLook{state.recording, state.forward, state.speedSlot, 1};
  if (switched == 0 && state.forward == 1 && seen == looks.at(switchedLook)) {
    switched = 1;
    look = switchedLook;
  }
  const Screen& expected = looks.at(look);
  if (seen != expected) return "screen: " + DescribeDifference(seen, expected);
  last = {TheMachine().screenVersion, look, state.pointerX, state.pointerY};
  return {};
}

// A recording that has just come to count as saved, by a save or a load, is
// in a file of the folder, byte for byte.
std::string CheckKept() {
  for (const auto& entry : fs::directory_iterator(".")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::array<char, kRecordingCells> cells{};
    in.read(cells.data(), cells.size());
    if (in.gcount() == kRecordingCells &&
        std::memcmp(cells.data(), RecordingBuffer.bytes.data(), cells.size()) == 0)
      return {};
  }
  return "the recording counts as saved, but no file holds it";
}

// The end of the program as RunInstrument and RunProgram make it, before
// the run starts again.
void ShutDown() {
  if (state.recordingSaved == 0 && state.quitAtOnce == 0) {
    TogglePointer();
    PromptUnsavedRecording();
  }
  NoSound();
  CloseGraph();
  TextMode(80);
}

struct SoakResult {
  long ticks = 0;
  int restarts = 0;
  std::string failure;
};

// A disk that is full now and then: one write in eight fails.
std::mt19937 diskRandom;

ssize_t SometimesFullWrite(int fd, const void* buffer, size_t sizeBytes) {
  if (std::uniform_int_distribution<int>(0, 7)(diskRandom) == 0) {
    errno = ENOSPC;
    return -1;
  }
  return kSystemFileCalls.write(fd, buffer, sizeBytes);
}

SoakResult Soak(std::uint32_t seed, long ticks, const fs::path& dir) {
  // Drawn on a quiet PC of their own, with the mouse resting off the screen.
  std::map<Look, Screen> looks;
  RunHeadless("wait 100000\n", dir, {}, [&] { looks = DrawEveryLook(); });
  SoakBackend backend(seed);
  diskRandom.seed(seed);
  fileSystemCalls = kSystemFileCalls;
  fileSystemCalls.write = SometimesFullWrite;
  SetBackend(&backend);
  ResetMachine();
  ClearProgramState();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  SoakResult result;
  try {
    StartInstrumentWithPointer();
    LastLook last;
    int switched = 0;
    while (result.ticks < ticks && result.failure.empty()) {
      const Flag wasSaved = state.recordingSaved;
      TrackPointer();
      MainTick();
      ++result.ticks;
      result.failure = CheckAfterTick(looks, last, switched);
      if (result.failure.empty() && wasSaved == 0 && state.recordingSaved == 1) result.failure = CheckKept();
      if (state.quitRequested == 1 && result.failure.empty()) {
        const Flag savedBeforeEnd = state.recordingSaved;
        ShutDown();
        if (savedBeforeEnd == 0 && state.recordingSaved == 1) result.failure = CheckKept();
        ClearProgramState();
        StartInstrumentWithPointer();
        switched = 0;
        ++result.restarts;
      }
    }
  } catch (const ProgramEnd& end) {
    result.failure = "the program ended with code " + std::to_string(end.exitCode);
  }
  fs::current_path(before);
  fileSystemCalls = kSystemFileCalls;
  if (!result.failure.empty())
    result.failure = "at tick " + std::to_string(result.ticks) + ": " + result.failure;
  return result;
}

long EnvNumber(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text ? std::strtol(text, nullptr, 10) : otherwise;
}

TEST(Soak, RandomInputKeepsStateAndScreenSound) {
  const long ticksPerSeed = EnvNumber("NOTERAMA_SOAK_TICKS", kTicksPerSeed);
  std::vector<std::uint32_t> seeds;
  if (const long one = EnvNumber("NOTERAMA_SOAK_SEED", 0)) {
    seeds.push_back(static_cast<std::uint32_t>(one));
  } else {
    for (int s = 1; s <= kSeeds; ++s) seeds.push_back(static_cast<std::uint32_t>(s));
  }
  long ticks = 0;
  int restarts = 0;
  for (std::uint32_t seed : seeds) {
    const SoakResult result = Soak(seed, ticksPerSeed, MakeRunFolder());
    ticks += result.ticks;
    restarts += result.restarts;
    EXPECT_TRUE(result.failure.empty())
        << "seed " << seed << " " << result.failure << " (replay: NOTERAMA_SOAK_SEED=" << seed << ")";
  }
  std::printf("soak: %ld ticks over %zu seeds, %d restarts\n", ticks, seeds.size(), restarts);
}

}  // namespace
