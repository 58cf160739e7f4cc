// Turns a sprite's text picture into the image block file the program reads.
//   make_sprite PICTURE OUTPUT SIZE_BYTES
// The picture has one character a pixel, the value XOR-ed onto the screen:
// '.' for 0, hexadecimal digits for 1-15. Lines starting with '#' and blank
// lines are comments. The block (width - 1 and height - 1 as little-endian
// words, then the rows, two pixels a byte, left pixel in the high nibble) is
// padded with zeros to SIZE_BYTES, the size the program reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_sprite: %s\n", message.c_str());
  std::exit(1);
}

std::optional<std::uint8_t> PixelValue(char c) {
  if (c == '.') return 0;
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

std::vector<std::string> ReadRows(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<std::string> rows;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    for (char c : line) {
      if (!PixelValue(c)) Fail(path + " line " + std::to_string(lineNumber) + ": '" + c + "' is no pixel");
    }
    if (!rows.empty() && line.size() != rows.front().size()) {
      Fail(path + " line " + std::to_string(lineNumber) + ": rows differ in width");
    }
    rows.push_back(line);
  }
  if (rows.empty()) Fail(path + " holds no picture");
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: make_sprite PICTURE OUTPUT SIZE_BYTES");
  const std::vector<std::string> rows = ReadRows(argv[1]);
  const std::size_t sizeBytes = std::strtoul(argv[3], nullptr, 10);
  const std::size_t width = rows.front().size();
  const std::size_t height = rows.size();
  const std::size_t rowBytes = (width + 1) / 2;
  if (width > 640 || height > 480) Fail("the picture is larger than the screen");
  if (4 + rowBytes * height > sizeBytes) {
    Fail("the picture needs " + std::to_string(4 + rowBytes * height) + " bytes, the file holds " +
         std::to_string(sizeBytes));
  }

  std::vector<std::uint8_t> block(sizeBytes, 0);
  block[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
  block[1] = static_cast<std::uint8_t>((width - 1) >> 8);
  block[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
  block[3] = static_cast<std::uint8_t>((height - 1) >> 8);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t value = *PixelValue(rows[y][x]);
      block[4 + y * rowBytes + x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? value << 4 : value);
    }
  }

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  out.close();
  if (!out) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
