#include "host/scripted/scripted_backend.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "host/png_writer.h"
#include "pc/key_names.h"
#include "pc/machine.h"

namespace {

constexpr std::int64_t kPollUs = 10;
// Far beyond any run, and far enough from the clock's limit that the program
// can go on past the script's end without the clock overflowing.
constexpr std::int64_t kLongestScriptUs = std::int64_t{1} << 62;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::optional<long> ParseNumber(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

[[noreturn]] void Fail(int lineNumber, const std::string& what) {
  throw ScriptError{"script line " + std::to_string(lineNumber) + ": " + what};
}

}  // namespace

ScriptedBackend::ScriptedBackend(std::istream& script, ScriptedOptions options)
    : script_(script), options_(std::move(options)) {
  mouse_.present = options_.hasMouse;
}

double ScriptedBackend::NowMs() { return static_cast<double>(nowUs_) / 1000.0; }

void ScriptedBackend::Delay(std::uint16_t ms) { Advance(static_cast<std::int64_t>(ms) * 1000); }

void ScriptedBackend::Poll() { Advance(kPollUs); }

void ScriptedBackend::WaitForKey() {
  if (!next_ && !ReadNextLine()) {
    nowUs_ = std::max(nowUs_, scriptTimeUs_) + kPollUs;
    EndWhenScriptRanOut();
  }
  Advance(std::max<std::int64_t>(next_->timeUs - nowUs_, 0));
}

MouseReading ScriptedBackend::Mouse() { return mouse_; }

bool ScriptedBackend::HasGraphics() { return options_.hasGraphics; }

void ScriptedBackend::SpeakerChanged(std::uint16_t hz) {
  if (!options_.speakerLog) return;
  char line[48];
  std::snprintf(line, sizeof line, "%.3f %u\n", NowMs(), static_cast<unsigned>(hz));
  *options_.speakerLog << line << std::flush;
}

void ScriptedBackend::Advance(std::int64_t us) {
  const std::int64_t target = nowUs_ + us;
  while ((next_ || ReadNextLine()) && next_->timeUs <= target) {
    nowUs_ = std::max(nowUs_, next_->timeUs);
    const ScriptLine line = std::move(*next_);
    next_.reset();
    CarryOut(line);
  }
  nowUs_ = target;
  EndWhenScriptRanOut();
}

void ScriptedBackend::EndWhenScriptRanOut() {
  if (scriptEnded_ && !next_ && nowUs_ > scriptTimeUs_) throw ProgramEnd{125};
}

bool ScriptedBackend::ReadNextLine() {
  std::string text;
  while (!scriptEnded_) {
    if (!std::getline(script_, text)) {
      scriptEnded_ = true;
      break;
    }
    ++lineNumber_;
    const std::string_view line = Trim(text);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t blank = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, blank);
    std::string_view argument;
    if (blank != std::string_view::npos) {
      // "type" keeps its text as written, blanks included.
      argument = command == "type" ? std::string_view(text).substr(text.find(command) + 5)
                                   : Trim(line.substr(blank + 1));
    }
    // A bad line is told at its own time, as a good one takes effect then:
    // what came before it has had its effect.
    std::string error;
    if (command == "wait") {
      const auto ms = ParseNumber(argument);
      if (!ms || *ms < 0) {
        error = "wait needs a number of milliseconds";
      } else if (*ms > (kLongestScriptUs - scriptTimeUs_) / 1000) {
        error = "the waits add up to too long a time";
      } else {
        scriptTimeUs_ += *ms * 1000;
        continue;
      }
    } else if (command != "mouse" && command != "key" && command != "down" && command != "up" &&
               command != "type" && command != "shot" && command != "close") {
      error = "unknown command '" + std::string(command) + "'";
    }
    if (!error.empty()) {
      // Nothing after it is read.
      scriptEnded_ = true;
      next_ = ScriptLine{scriptTimeUs_, std::string(command), {}, lineNumber_, error};
      return true;
    }
    next_ = ScriptLine{scriptTimeUs_, std::string(command), std::string(argument), lineNumber_, {}};
    if (command == "type") {
      while (!next_->argument.empty() && next_->argument.back() == '\r') next_->argument.pop_back();
    }
    return true;
  }
  return false;
}

void ScriptedBackend::CarryOut(const ScriptLine& line) {
  if (!line.error.empty()) Fail(line.number, line.error);
  if (line.command == "mouse") {
    std::istringstream words(line.argument);
    std::string xWord, yWord, buttons = "none", extra;
    words >> xWord >> yWord >> buttons >> extra;
    const auto x = ParseNumber(xWord);
    const auto y = ParseNumber(yWord);
    if (!x || !y || !extra.empty()) Fail(line.number, "mouse needs X and Y as numbers, then the buttons");
    int bits = 0;
    if (buttons == "left") {
      bits = kLeftButton;
    } else if (buttons == "right") {
      bits = kRightButton;
    } else if (buttons == "both") {
      bits = kLeftButton | kRightButton;
    } else if (buttons != "none") {
      Fail(line.number, "mouse buttons are left, right, both or none");
    }
    mouse_.x = static_cast<int>(std::clamp<long>(*x, 0, kScreenWidth - 1));
    mouse_.y = static_cast<int>(std::clamp<long>(*y, 0, kScreenHeight - 1));
    mouse_.buttons = bits;
  } else if (line.command == "key") {
    const auto key = KeyFromName(line.argument);
    if (!key) Fail(line.number, "unknown key '" + line.argument + "'");
    PushKey(*key);
  } else if (line.command == "down" || line.command == "up") {
    const auto key = KeyFromName(line.argument);
    const auto scanCode = ScanCodeFromName(line.argument);
    if (!key || !scanCode) Fail(line.number, "unknown key '" + line.argument + "'");
    if (line.command == "up") {
      PushKeyUp(*scanCode);
    } else {
      // The key types once as it goes down, as a real one does; held on, it
      // types again at each further down, its auto-repeat.
      PushKey(*key);
      PushKeyDown(*scanCode);
    }
  } else if (line.command == "type") {
    for (char c : line.argument) PushKey(KeyFromCharacter(c));
  } else if (line.command == "shot") {
    if (line.argument.empty()) Fail(line.number, "shot needs a file name");
    ScreenImage image;
    RenderScreen(image);
    const std::filesystem::path path = options_.shotFolder / line.argument;
    if (!WritePng(path.string(), image.width, image.height, image.rgb)) {
      Fail(line.number, "cannot write " + path.string());
    }
  } else if (line.command == "close") {
    TheMachine().closeRequested = true;
  }
}
