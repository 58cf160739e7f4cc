// The main screen and the palette file's colours.
#pragma once

#include <array>
#include <cstdint>

extern std::array<std::array<std::uint8_t, 3>, 16> PaletteTable;

void DrawMainScreen();
