// The table of screen buttons and their raised and pressed looks.
#include "platform/pc.h"
#include "screen/main_screen.h"

const std::array<ScreenButton, ButtonCount> CommandButtons{{
    {10, 100, 85, 150, "Quit", 15, 100, 1},
    {95, 100, 170, 150, "Help", 100, 100, 1},
    {180, 100, 255, 150, "Load", 185, 100, 1},
    {265, 100, 340, 150, "Save", 270, 100, 1},
    {350, 100, 425, 150, "Play", 355, 100, 10},
    {435, 100, 510, 150, "Stop", 440, 100, 1},
    {520, 100, 630, 150, "Record", 525, 100, 12},
    {215, 240, 280, 285, "Yes", 220, 240, 1},
    {345, 240, 390, 285, "No", 350, 240, 1},
    {330, 195, 405, 245, "<<", 340, 190, 1},
    {425, 195, 500, 245, ">>", 440, 190, 1},
}};

namespace {

// The direction buttons thicken their label by drawing it three times.
void Label(const ScreenButton& b, int x, int y) {
  const bool thick = &b == &CommandButtons[BackwardButton] || &b == &CommandButtons[ForwardButton];
  for (int i = 0; i < (thick ? 3 : 1); ++i) OutTextXY(x + i, y, b.label);
}

}  // namespace

void ButtonUp(const ScreenButton& b) {
  SetFillStyle(SolidFill, 5);
  Bar(b.x1, b.y1, b.x2, b.y2);
  SetColor(0);
  Label(b, b.labelX, b.labelY);
  Line(b.x1, b.y2, b.x2, b.y2);
  Line(b.x2, b.y2, b.x2, b.y1);
  SetColor(15);
  Line(b.x1, b.y1, b.x1, b.y2);
  Line(b.x1, b.y1, b.x2, b.y1);
}

void ButtonDown(const ScreenButton& b) {
  SetFillStyle(SolidFill, b.pressedFill);
  Bar(b.x1, b.y1, b.x2, b.y2);
  SetColor(15);
  Line(b.x1, b.y2, b.x2, b.y2);
  Line(b.x2, b.y2, b.x2, b.y1);
  SetColor(0);
  Line(b.x1, b.y1, b.x1, b.y2);
  Line(b.x1, b.y1, b.x2, b.y1);
  Label(b, b.labelX + 1, b.labelY + 1);
}
