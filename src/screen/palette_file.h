// The values of the palette file, read as the PC's text files read integers:
// one value a line, anything after it on that line ignored.
#pragma once

#include <cstdint>
#include <istream>

struct PaletteReader {
  std::istream& in;
  int lineNumber = 1;    // the line being read, for messages
  bool ended = false;    // a Ctrl-Z or the physical end was reached
  bool afterCr = false;  // an LF right after a CR ends no further line
};

// Reads the next value and stores its lowest 8 bits in level: skips every
// character of code 32 or less, takes the run of characters up to the next
// one as the value, then skips the rest of its line. A value is an integer:
// an optional sign, then decimal digits or "$" and hexadecimal digits. Once
// the file has ended every value is 0. False when the value is no integer.
bool ReadPaletteLevel(PaletteReader& reader, std::uint8_t& level);
