// The recorder: Record and Stop, the recording steps of the tick, the end mark.
#pragma once

#include <cstdint>

void HandleRecordButton();
void HandleStopButton();
// Step 1 of the recording steps: the stop when the buffer is full.
void RecordFullBufferStep();
// Steps 3 to 6: the rest cells, the advance and the 20 ms wait.
void RecordCellSteps();
std::int16_t FindEndMark();
