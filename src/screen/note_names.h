// The names of the twelve notes of an octave, from C, as the keyboard's
// labels give them.
#pragma once

#include <array>

constexpr std::array<const char*, 12> kNoteNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                 "F#", "G",  "G#", "A",  "A#", "B"};
