#include "state/program_state.h"

ProgramState state;
CellBuffer RecordingBuffer;
std::array<std::uint8_t, kRecordingCells> ScratchBuffer;

void ClearProgramState() {
  state = ProgramState{};
  RecordingBuffer.bytes.fill(0);
  ScratchBuffer.fill(0);
}
