// The table of screen buttons, their raised and pressed looks, the boxes of
// the dialogs and panels, and where the mouse stands on them.
#pragma once

#include <array>

struct ScreenButton {
  int x1, y1, x2, y2;
  const char* label;
  int labelX, labelY;  // raised; pressed is one pixel right and down
  int pressedFill;
};

enum ButtonId {
  QuitButton,
  HelpButton,
  LoadButton,
  SaveButton,
  PlayButton,
  StopButton,
  RecordButton,
  YesButton,
  NoButton,
  BackwardButton,
  ForwardButton,
  ButtonCount
};

extern const std::array<ScreenButton, ButtonCount> CommandButtons;

void ButtonUp(const ScreenButton& button);
void ButtonDown(const ScreenButton& button);
// The raised look without the fill: the label and the edges, on what lies
// under the button.
void DrawRaisedFace(const ScreenButton& button);

// The edges of a box: raised (light top and left, dark bottom and right) or
// sunk (the other way round). The pair drawn last owns the two corners where
// a light edge meets a dark one.
enum class Bevel { Raised, Sunk };
enum class LastEdges { TopLeft, BottomRight };
void DrawEdges(int x1, int y1, int x2, int y2, Bevel bevel, LastEdges last);
// A box filled with the colour fill, and its edges.
void DrawBox(int x1, int y1, int x2, int y2, int fill, Bevel bevel, LastEdges last);

// Whether the mouse stands within the rectangle, its edges included.
bool MouseIn(int x1, int y1, int x2, int y2);
// Whether the mouse stands on the button: inside its edges, or on them too.
enum class ButtonArea { Inside, WithEdges };
bool MouseOn(const ScreenButton& button, ButtonArea area);
// The left button alone, inside the button without its edges.
bool LeftClickInside(const ScreenButton& button);
