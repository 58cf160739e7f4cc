// The tones of the 36 keys and the hit test of the keyboard.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<std::uint16_t, 12> BaseFrequencies;

// Tone of a key code 1-36.
std::uint16_t NoteFrequency(int code);

void PlayUpperZone();
void PlayLowerZone();
