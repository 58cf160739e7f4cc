// Standard MIDI Files: writing one track of notes, and reading the notes of
// any file (format 0 or 1) with every length and count checked, since the
// files come from elsewhere.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct MidiNote {
  double startMs = 0;
  double endMs = 0;
  int note = 0;  // MIDI note number 0-127
};

struct MidiTune {
  std::vector<MidiNote> notes;  // in the order they start
  double endMs = 0;             // where the last track ends
};

// A type 0 file of one track, timed in milliseconds (one tick is 1 ms): the
// track name, a square-wave lead sound, the notes and the end of the track.
std::vector<std::uint8_t> EncodeMidiFile(const std::vector<MidiNote>& notes, double endMs,
                                         const std::string& trackName);

// The pitched notes of a file (the percussion channel 10 has no pitch and is
// left out), on the file's tempo map. Throws ToolError saying what is wrong
// and at which byte.
MidiTune ParseMidiFile(std::span<const std::uint8_t> bytes);

// Files larger than this are refused before they are read.
constexpr std::uintmax_t kMaxMidiFileBytes = 64u << 20;
