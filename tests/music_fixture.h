// The instrument as the main loop finds it on its first pass, for tests that
// drive ticks and playbacks themselves inside RunHeadless's body.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/main_screen.h"
#include "screen/pointer.h"
#include "shell/main_loop.h"
#include "shell/program_state.h"
#include "shell/startup.h"

// Sprites loaded, the start values given, graphics entered, the mouse reset
// and the main screen drawn: everything RunProgram and MainLoop do before the
// first pass, without the notice.
inline void StartInstrument() {
  LoadSprites();
  RecordingBuffer.bytes.fill(0);
  RecordingBuffer[1] = EndMark;
  state.recording = 0;
  state.recordingSaved = 1;
  state.forward = 1;
  state.directionStep = 1;
  state.playPos = 1;
  state.recordPos = 1;
  state.resumeRecordPos = 1;
  state.stepDelayMs = 23;
  state.speedMarkX = 155;
  state.speedSlot = 6;
  InitGraphics();
  state.mouseFunction = 0;
  PollMouse();
  state.mouseFunction = 3;
  PollMouse();
  state.prevMouseX = 0;
  state.prevMouseY = 0;
  DrawMainScreen();
}

// As StartInstrument, and then the first pass's pointer update: the pointer
// is on the screen from here, as in every idle pass.
inline void StartInstrumentWithPointer() {
  StartInstrument();
  TrackPointer();
}

// One pass of the main loop.
inline void Pass() {
  TrackPointer();
  MainTick();
}

// Sets the mouse as this tick sees it, as though the last poll had read it.
inline void SetMouse(int x, int y, int buttons) {
  state.mouseX = static_cast<std::int16_t>(x);
  state.mouseY = static_cast<std::int16_t>(y);
  state.mouseButtons = static_cast<std::int16_t>(buttons);
}

// The clock counts microseconds; lengths in milliseconds taken from it carry
// rounding, so a lower bound allows this much.
constexpr double kClockSlackMs = 0.001;

using Pixels = std::vector<std::uint8_t>;

// The framebuffer with the pointer taken off, so that screens taken with the
// pointer at different places compare equal.
inline Pixels ScreenWithoutPointer() {
  TogglePointer();
  const auto& pixels = TheMachine().pixels;
  Pixels copy(pixels.begin(), pixels.end());
  TogglePointer();
  return copy;
}

// How many pixels differ between two screens.
inline int DifferingPixels(const Pixels& a, const Pixels& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

inline std::uint8_t PixelAt(int x, int y) { return TheMachine().pixels[y * kScreenWidth + x]; }
