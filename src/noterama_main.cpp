// noterama: the program on the real PC, in a window with sound.
#include "platform/machine.h"
#include "platform/sdl_backend.h"
#include "shell/program_state.h"
#include "shell/startup.h"

int main() {
  int exitCode = 0;
  {
    SdlBackend backend;
    SetBackend(&backend);
    ResetMachine();
    ClearProgramState();
    try {
      RunProgram();
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
  }
  return exitCode;
}
