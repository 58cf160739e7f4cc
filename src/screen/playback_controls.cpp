// The looks of the playback controls: the speed scale with its mark and the
// two direction buttons.
#include "screen/playback_controls.h"

#include <array>

#include "pc/pc.h"
#include "screen/buttons.h"
#include "state/program_state.h"

namespace {

constexpr std::array<int, 4> kLeftTicksX{88, 105, 122, 139};
constexpr std::array<int, 4> kRightTicksX{171, 186, 205, 224};

// Pressed forwards, its light edges drawn last, as at start and after a
// switch alike.
void ShowForwardPressed() {
  const ScreenButton& forward = CommandButtons[ForwardButton];
  ButtonDown(forward);
  DrawEdges(forward.x1, forward.y1, forward.x2, forward.y2, Bevel::Sunk, LastEdges::BottomRight);
}

}  // namespace

void DrawSpeedScale() {
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(9);
  Line(state.speedMarkX, 215, state.speedMarkX, 235);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(0);
  Line(70, 225, 242, 225);
  Line(70, 215, 70, 235);
  for (const int x : kLeftTicksX) Line(x, 220, x, 230);
  Line(155, 215, 155, 235);
  for (const int x : kRightTicksX) Line(x, 220, x, 230);
  Line(242, 215, 242, 235);
}

void DrawSpeedMark(int x) {
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(10);
  Line(x, 215, x, 235);
  SetLineStyle(SolidLn, 0, NormWidth);
}

void ShowStartDirection() {
  SetTextStyle(TriplexFont, HorizDir, 5);
  ShowForwardPressed();
  ButtonUp(CommandButtons[BackwardButton]);
  SetColor(0);  // as a switch leaves it
}

void ShowDirection(bool forward) {
  SetTextStyle(TriplexFont, HorizDir, 5);
  const ScreenButton& back = CommandButtons[BackwardButton];
  if (!forward) {
    ButtonUp(CommandButtons[ForwardButton]);
    ButtonDown(back);
    return;
  }
  ShowForwardPressed();
  // Raised by the switch, the backward button ends with its dark edges: its
  // two corners where light meets dark are dark, unlike at start.
  ButtonUp(back);
  DrawEdges(back.x1, back.y1, back.x2, back.y2, Bevel::Raised, LastEdges::BottomRight);
}
