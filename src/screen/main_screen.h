// The main screen, the palette file, the button table and the button looks.
#pragma once

#include <array>
#include <cstdint>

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
extern std::array<std::array<std::uint8_t, 3>, 16> PaletteTable;

void DrawMainScreen();
void ButtonUp(const ScreenButton& button);
void ButtonDown(const ScreenButton& button);
