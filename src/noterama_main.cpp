// noterama: the program on the real PC, in a window with sound.
#include "platform/sdl_backend.h"
#include "shell/startup.h"

int main() {
  // The backend closes the window and the sound before the process ends.
  SdlBackend backend;
  return RunProgramOn(backend);
}
