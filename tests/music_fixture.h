// The instrument as the main loop finds it on its first pass, for tests that
// drive ticks and playbacks themselves inside RunHeadless's body.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument_start.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/main_screen.h"
#include "screen/pointer.h"
#include "shell/main_loop.h"
#include "shell/program_state.h"
#include "shell/startup.h"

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
