// A recording file as text for a URL's fragment, so that a tune can be shared
// by a link, and back: "rec=1:NAME:RUNS". RUNS are the 30000 cells as runs of
// equal cells, each a letter for the cell (A-Z 0 to 25, a-k 26 to 36, y the
// end mark 50) and its count in decimal, left out when 1. Only rests, keys and
// end marks are carried; the 1 after "rec=" is the format, for later ones.
// Pure functions, shared by noterama-tool and the web page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Why a file of this name cannot travel by a link; empty when it can. The
// name is one the program can type and open: 1 to 12 characters of printable
// ASCII other than the blank, '/' and '\', and neither "." nor "..".
std::string RecordingNameRefusal(std::string_view name);

struct RecordingLinkText {
  std::string fragment;  // without the '#'; empty when refused
  std::string error;     // why there is no link; empty when there is
};

// The link of a recording file: its name and its bytes, which must be 30000
// rests, keys and end marks.
RecordingLinkText EncodeRecordingLink(std::string_view name, std::span<const std::uint8_t> cells);

struct RecordingLinkContents {
  std::string name;                 // the file's name, checked
  std::vector<std::uint8_t> cells;  // the file's 30000 bytes; empty when refused
  std::string error;                // why the link is refused; empty when taken
};

// Reads a link: the fragment with or without its '#', or a whole address
// (the part after its first '#'), blanks around it ignored. Stops at the
// first fault, which error names; the work is bounded by the 30000 cells
// whatever the text holds.
RecordingLinkContents DecodeRecordingLink(std::string_view link);
