// The program's entry, its start-up notice, the graphics phase and its end.
#pragma once

[[noreturn]] void RunProgram();
void ShowStartupNotice();
void RunInstrument();
void InitGraphics();
