// The main loop and the tick that dispatches input to every handler.
#pragma once

#include <cstdint>

void MainLoop();
void MainTick();
// Acts on one key code read by the tick, by the key table.
void DispatchKey(std::uint8_t code);
