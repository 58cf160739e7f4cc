// The main loop and the tick that dispatches input to every handler.
#pragma once

void MainLoop();
void MainTick();
