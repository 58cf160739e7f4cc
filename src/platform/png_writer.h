// Writes a picture of 0xRRGGBB pixels as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb);
