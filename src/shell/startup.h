// The program's entry, its start-up notice, the graphics phase and its end.
#pragma once

class Backend;

[[noreturn]] void RunProgram();
// The whole program on a PC fresh from power-on with this backend; its exit
// code.
int RunProgramOn(Backend& backend);
void ShowStartupNotice();
void RunInstrument();
void InitGraphics();
// RunProgram's steps between the sprites and the notice: the empty recording,
// the start values and the help panel's save areas.
void SetStartValues();
