#include "screen/palette_file.h"

#include <optional>
#include <string>

namespace {

constexpr int kCtrlZ = 26;

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// The next character without taking it; Ctrl-Z and the physical end both
// read as the end of the file, from then on.
int Peek(PaletteReader& reader) {
  if (reader.ended) return EOF;
  const int c = reader.in.peek();
  if (c == EOF || c == kCtrlZ) {
    reader.ended = true;
    return EOF;
  }
  return c;
}

void Take(PaletteReader& reader) {
  const int c = reader.in.get();
  if (c == '\r' || (c == '\n' && !reader.afterCr)) ++reader.lineNumber;
  reader.afterCr = c == '\r';
}

std::optional<int> DigitValue(char c, int base) {
  int value = 16;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (value >= base) return std::nullopt;
  return value;
}

// The lowest 8 bits of the integer the token spells, kept exact however long
// the token is, since only they are stored.
std::optional<std::uint8_t> LowByteOfInteger(const std::string& token) {
  std::size_t at = 0;
  const bool negative = token[at] == '-';
  if (token[at] == '+' || token[at] == '-') ++at;
  int base = 10;
  if (at < token.size() && token[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == token.size()) return std::nullopt;
  unsigned low = 0;
  for (; at < token.size(); ++at) {
    const std::optional<int> digit = DigitValue(token[at], base);
    if (!digit) return std::nullopt;
    low = (low * static_cast<unsigned>(base) + static_cast<unsigned>(*digit)) & 0xFF;
  }
  if (negative) low = (256 - low) & 0xFF;
  return static_cast<std::uint8_t>(low);
}

}  // namespace

bool ReadPaletteLevel(PaletteReader& reader, std::uint8_t& level) {
  level = 0;
  while (Peek(reader) != EOF && Peek(reader) <= 32) Take(reader);
  if (Peek(reader) == EOF) return true;

  std::string token;
  while (Peek(reader) != EOF && Peek(reader) > 32) {
    token += static_cast<char>(reader.in.peek());
    Take(reader);
  }
  const std::optional<std::uint8_t> low = LowByteOfInteger(token);
  if (!low) return false;
  level = *low;

  // The rest of the line, its line end included.
  while (Peek(reader) != EOF) {
    const int c = Peek(reader);
    Take(reader);
    if (IsLineEnd(c)) {
      if (c == '\r' && Peek(reader) == '\n') Take(reader);
      break;
    }
  }
  return true;
}
