// The tool's own PC, on which the program's procedures run as in the
// instrument: a virtual clock that only Delay moves, a mouse at rest in the
// corner, no keys, no window. It keeps the speaker's changes with their times;
// it cannot show or sound anything.
#pragma once

#include <vector>

#include "platform/machine.h"

constexpr int kSpeedSlotCount = 11;
constexpr int kStartSpeedSlot = 6;

struct SpeakerStream {
  std::vector<SpeakerChange> changes;  // every change of the tone, 0 for silence
  double endMs = 0;                    // when the playback ended
};

// The step length that the speed slider sets for slot 1-11.
int StepDelayMs(int slot);
// Plays RecordingBuffer at the speed slot in the direction given, as F5 starts
// a playback: from the Play button's press to the playback's end.
SpeakerStream CapturePlayback(int slot, bool forward);
