// The one record of the program's state and its two static buffers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/recording_format.h"

using Flag = std::uint8_t;  // 0 or 1, compared only with 0 or 1
using ImageArea = std::vector<std::uint8_t>;

// A hand on the piano: the mouse, a computer key by its scan code (1-127), or
// a MIDI note (0-127) from kFirstMidiHand on, holding a key code (the mouse's
// is 0: the hit test finds the key under it).
constexpr std::uint8_t kMouseHand = 0;
constexpr std::uint8_t kFirstMidiHand = 128;
struct Finger {
  std::uint8_t hand = kMouseHand;
  std::uint8_t code = 0;
};
// Each hand at most once: the mouse, the 37 keys of the two rows and the 128
// MIDI notes.
constexpr std::size_t kMostFingers = 1 + 37 + 128;
struct HeldFingers {
  std::array<Finger, kMostFingers> fingers{};  // in the order pressed
  std::size_t count = 0;
};

struct ProgramState {
  // Input and pointer
  std::uint8_t lastKey = 0;
  std::int16_t mouseFunction = 0;
  std::int16_t mouseButtons = 0;
  std::int16_t mouseX = 0;
  std::int16_t mouseY = 0;
  std::int16_t prevMouseX = 0;
  std::int16_t prevMouseY = 0;
  std::int16_t pointerX = 0;
  std::int16_t pointerY = 0;
  std::int16_t prevPointerX = 0;
  std::int16_t prevPointerY = 0;

  // Music engine
  Flag recording = 0;
  std::int16_t recordPos = 0;
  std::int16_t resumeRecordPos = 0;
  Flag stoppedByRight = 0;
  Flag recordingSaved = 0;
  Flag scanDone = 0;
  std::int16_t playPos = 0;
  Flag playFinished = 0;
  Flag resumeFromStop = 0;
  Flag forward = 0;
  std::int16_t directionStep = 0;
  std::int16_t speedSlot = 0;
  std::int16_t stepDelayMs = 0;
  std::int16_t speedMarkX = 0;

  // Requests
  Flag quitRequested = 0;
  Flag quitAtOnce = 0;
  Flag helpRequested = 0;
  Flag loadRequested = 0;
  Flag saveRequested = 0;
  Flag playRequested = 0;
  Flag recordFromStartRequested = 0;
  Flag recordResumeRequested = 0;
  Flag stopRecordRequested = 0;

  // Keys play: the computer's keys as the piano's
  Flag keysPlay = 0;
  std::int16_t keysOffset = 0;  // semitones both rows are moved up: 0 or 12
  std::uint8_t keysNote = 0;    // the key code the keys or MIDI sound; 0: none, the mouse has the speaker
  Flag keysLetGo = 0;           // a dialog, the help panel or a playback had the keyboard
  HeldFingers heldFingers;

  // Dialogs and start-up
  Flag helpDismissed = 0;
  Flag clickTaken = 0;  // a click the help panel took: the buttons read as none until let go
  Flag dialogDone = 0;
  Flag saveAreaRestored = 0;
  Flag nameAccepted = 0;
  Flag fileDialogDone = 0;
  Flag keySwallowed = 0;
  Flag overwriteDeclined = 0;  // No to the overwrite question: save dialog again
  std::int16_t cursorPos = 0;
  std::string loadName;
  std::string saveName;
  std::string keyText;

  // Images: each allocated once at its fixed size and kept to the end.
  ImageArea pointerImage;
  ImageArea fingerImage;
  ImageArea helpBackdropTop;
  ImageArea helpBackdropMiddle;
  ImageArea helpBackdropBottom;
  ImageArea dialogBackdrop;
  ImageArea fileDialogBackdrop;
};

extern ProgramState state;
extern CellBuffer RecordingBuffer;
extern std::array<std::uint8_t, kRecordingCells> ScratchBuffer;

// Power-on: every field 0, both buffers 0, as before the program starts.
void ClearProgramState();
