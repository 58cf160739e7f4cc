// The click test of the buttons that the file and question dialogs answer to.
#pragma once

#include "screen/main_screen.h"
#include "state/program_state.h"

// The left button alone, inside the button without its edges.
inline bool LeftClickInside(const ScreenButton& b) {
  return state.mouseButtons == 1 && state.mouseX > b.x1 && state.mouseX < b.x2 && state.mouseY > b.y1 &&
         state.mouseY < b.y2;
}
