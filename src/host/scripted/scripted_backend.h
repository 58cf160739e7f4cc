// The scripted PC: no window and no sound card, a virtual clock, input from a
// script, screenshots and a speaker log. For tests, demos and automation.
// It cannot show anything live or make a sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "pc/backend.h"

struct ScriptedOptions {
  std::ostream* speakerLog = nullptr;  // "MS HZ" lines, as they happen
  std::filesystem::path shotFolder;    // where relative shot names are written
  bool hasGraphics = true;
  bool hasMouse = true;
};

class ScriptedBackend final : public Backend {
 public:
  ScriptedBackend(std::istream& script, ScriptedOptions options);

  double NowMs() override;
  void Delay(std::uint16_t ms) override;
  void Poll() override;
  void WaitForKey() override;
  MouseReading Mouse() override;
  bool HasGraphics() override;
  void SpeakerChanged(std::uint16_t hz) override;
  // No sound card: the log is the same whoever sets the speaker.
  void SpeakerSetBy(SpeakerSource) override {}

  std::int64_t NowUs() const { return nowUs_; }

 private:
  struct ScriptLine {
    std::int64_t timeUs = 0;
    std::string command;
    std::string argument;
    int number = 0;     // the script's line number, for messages
    std::string error;  // what is wrong with it, told when its time comes
  };

  // Moves the clock to nowUs_ + us, carrying out every line due meanwhile.
  void Advance(std::int64_t us);
  // Reads up to the next line that does something; false at the script's end.
  bool ReadNextLine();
  void CarryOut(const ScriptLine& line);
  void EndWhenScriptRanOut();

  std::istream& script_;
  ScriptedOptions options_;
  std::int64_t nowUs_ = 0;
  std::int64_t scriptTimeUs_ = 0;  // sum of the waits read so far
  int lineNumber_ = 0;
  std::optional<ScriptLine> next_;
  bool scriptEnded_ = false;
  MouseReading mouse_;
};

// A malformed script line: what is wrong and where.
struct ScriptError {
  std::string message;
};
