// The main loop and the tick that dispatches input to every handler.
#pragma once

#include <cstdint>

void MainLoop();
// MainLoop's steps before its first pass: the mouse reset and read, the main
// screen drawn.
void StartMainLoop();
void MainTick();
// Acts on one key code read by the tick, by the key table.
void DispatchKey(std::uint8_t code);
