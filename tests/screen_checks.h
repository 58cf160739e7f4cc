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
