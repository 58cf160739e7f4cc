// The software mouse pointer, the mouse poll and the two sprite files.
#include "screen/pointer.h"

#include <fstream>

#include "pc/pc.h"
#include "screen/data_files.h"
#include "state/program_state.h"

namespace {

constexpr std::size_t kPointerImageBytes = 174;
constexpr std::size_t kFingerImageBytes = 426;

// Fills image with the file's first record; the image is allocated even when
// the file cannot be read. False when the file is missing or too short.
bool ReadSpriteRecord(const char* name, ImageArea& image, std::size_t sizeBytes) {
  image.assign(sizeBytes, 0);
  std::ifstream file(DataFilePath(name), std::ios::binary);
  file.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(sizeBytes));
  return file.gcount() == static_cast<std::streamsize>(sizeBytes);
}

}  // namespace

void LoadSprites() {
  if (!ReadSpriteRecord("pointer.spr", state.pointerImage, kPointerImageBytes)) {
    EndForMissingDataFile("pointer.spr");
  }
  if (!ReadSpriteRecord("finger.spr", state.fingerImage, kFingerImageBytes)) {
    EndForMissingDataFile("finger.spr");
  }
}

void PollMouse() {
  MouseInterrupt(state.mouseFunction, state.mouseButtons, state.mouseX, state.mouseY);
  // A click the help panel took is the panel's alone: until it is let go it
  // acts on nothing, so it cannot reach the screen under the panel.
  if (state.mouseButtons == 0) {
    state.clickTaken = 0;
  } else if (state.clickTaken == 1) {
    state.mouseButtons = 0;
  }
}

void TrackPointer() {
  PollMouse();
  state.pointerX = static_cast<std::int16_t>(state.mouseX - 1);
  state.pointerY = static_cast<std::int16_t>(state.mouseY - 1);
  state.prevPointerX = static_cast<std::int16_t>(state.prevMouseX - 1);
  state.prevPointerY = static_cast<std::int16_t>(state.prevMouseY - 1);
  if (state.mouseX != state.prevMouseX || state.mouseY != state.prevMouseY) {
    PutImage(state.pointerX, state.pointerY, state.pointerImage, XORPut);
    PutImage(state.prevPointerX, state.prevPointerY, state.pointerImage, XORPut);
  }
  state.prevMouseX = state.mouseX;
  state.prevMouseY = state.mouseY;
}

void TogglePointer() { PutImage(state.pointerX, state.pointerY, state.pointerImage, XORPut); }
