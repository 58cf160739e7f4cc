// Looking at the PC's screens from the screen tests: pixels, text rows and
// whole framebuffers, and files written into a run folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/main_screen.h"
#include "screen/pointer.h"
#include "shell/program_state.h"

inline int Pixel(int x, int y) { return TheMachine().pixels[y * kScreenWidth + x]; }

inline std::vector<std::uint8_t> Framebuffer() {
  const auto& pixels = TheMachine().pixels;
  return {pixels.begin(), pixels.end()};
}

// One row of the text screen, without its trailing blanks.
inline std::string TextRow(int row) {
  const Machine& m = TheMachine();
  std::string text(m.textChars.begin() + row * kTextColumns, m.textChars.begin() + (row + 1) * kTextColumns);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What start-up and the main loop do before their first pass, without the
// notice: sprites loaded, the speed values of the start, the help panel's save
// areas, graphics entered, the mouse reset and read, the main screen drawn.
inline void DrawStartScreen() {
  LoadSprites();
  state.helpBackdropTop.assign(61466, 0);
  state.helpBackdropMiddle.assign(61466, 0);
  state.helpBackdropBottom.assign(63150, 0);
  state.speedSlot = 6;
  state.stepDelayMs = 23;
  state.speedMarkX = 155;
  state.forward = 1;
  state.directionStep = 1;
  InitGraph(VGA, VGAHi, "");
  state.mouseFunction = 0;
  PollMouse();
  state.mouseFunction = 3;
  PollMouse();
  state.prevMouseX = 0;
  state.prevMouseY = 0;
  DrawMainScreen();
}
