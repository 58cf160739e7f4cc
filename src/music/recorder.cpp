// The recorder and the recording buffer's end mark.
#include "music/recorder.h"

#include "shell/program_state.h"

std::int16_t FindEndMark() {
  // Cells 29999 and 30000 are never examined.
  for (int cell = 1; cell < 29999; ++cell) {
    if (RecordingBuffer[cell] == EndMark) return static_cast<std::int16_t>(cell);
  }
  return 29999;
}
