// The instrument as the main loop finds it on its first pass, for tests and
// fuzzers that drive ticks, playbacks and dialogs themselves.
#pragma once

#include "screen/pointer.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

// Everything RunProgram and MainLoop do before the first pass, without the
// notice.
inline void StartInstrument() {
  LoadSprites();
  SetStartValues();
  InitGraphics();
  StartMainLoop();
}

// As StartInstrument, and then the first pass's pointer update: the pointer
// is on the screen from here, as in every idle pass.
inline void StartInstrumentWithPointer() {
  StartInstrument();
  TrackPointer();
}
