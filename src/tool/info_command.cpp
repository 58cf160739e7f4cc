// noterama-tool info: what a recording file holds.
#include <array>
#include <cstdio>
#include <string>

#include "music/recorder.h"
#include "state/program_state.h"
#include "tool/commands.h"
#include "tool/key_notes.h"
#include "tool/playback_pc.h"
#include "tool/recording_file.h"

namespace {

std::string MinutesSeconds(long long ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%2lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

std::string Length(int playedSteps) {
  const int endCell = playedSteps + 1;
  if (endCell < kRecordingCells - 1) {
    return std::to_string(playedSteps) + (playedSteps == 1 ? " step" : " steps") + " (end mark in cell " +
           std::to_string(endCell) + ")";
  }
  // No end mark before cell 29999: the recorder filled the whole buffer.
  std::string where = "no end mark";
  if (RecordingBuffer[kRecordingCells - 1] == EndMark) {
    where = "end mark in cell 29999";
  } else if (RecordingBuffer[kRecordingCells] == EndMark) {
    where = "end mark in cell 30000; Play stops before cell 29999";
  } else {
    where += "; Play stops before cell 29999";
  }
  return std::to_string(playedSteps) + " steps, a full recording (" + where + ")";
}

}  // namespace

void ShowInfo(const std::filesystem::path& recording, std::ostream& out) {
  LoadRecording(recording);
  const int playedSteps = FindEndMark() - 1;
  out << recording.string() << ": a sound recording\n";
  out << "length: " << Length(playedSteps) << "\n";

  out << "duration at each speed:\n";
  for (int slot = 1; slot <= kSpeedSlotCount; ++slot) {
    const int stepMs = StepDelayMs(slot);
    char line[80];
    std::snprintf(line, sizeof line, "  speed %2d  %2d ms a step  %s%s\n", slot, stepMs,
                  MinutesSeconds(static_cast<long long>(playedSteps) * stepMs).c_str(),
                  slot == kStartSpeedSlot ? "  (the start speed)" : "");
    out << line;
  }

  std::array<int, kKeyCount + 1> stepsOfKey{};
  int rests = 0;
  for (int cell = 1; cell <= playedSteps; ++cell) {
    const std::uint8_t code = RecordingBuffer[cell];
    if (code == 0) {
      ++rests;
    } else {
      ++stepsOfKey[code];
    }
  }
  std::string names;
  int keysUsed = 0;
  for (int code = 1; code <= kKeyCount; ++code) {
    if (stepsOfKey[static_cast<std::size_t>(code)] == 0) continue;
    ++keysUsed;
    names += ' ';
    names += KeyName(code);
  }
  out << "keys used: " << keysUsed << " of " << kKeyCount << (keysUsed > 0 ? ":" : "") << names << "\n";
  out << "rests: " << rests << " of " << playedSteps << (playedSteps == 1 ? " step" : " steps") << "\n";
}
