// The help panel: a page of the keys over the middle of the main screen,
// shown until a key or a mouse button is pressed.
#include "screen/help_panel.h"

#include <array>

#include "hands/keys_play.h"
#include "pc/pc.h"
#include "screen/buttons.h"
#include "screen/pointer.h"
#include "state/program_state.h"

namespace {

struct HelpLine {
  int y;
  const char* text;
};

// The blanks are part of the texts: they line the columns up.
constexpr std::array<HelpLine, 23> kHelpBody{{
    {70, "Noterama is mouse controlled, but you can also"},
    {82, "use keys if you prefer."},
    {100, "F1 - Quit straight to dos."},
    {112, "F2 - Help, current screen."},
    {124, "F3 - Load file in current directory."},
    {136, "F4 - Save file in current directory."},
    {148, "F5 - or Left mouse button. Playback current"},
    {160, "     recording, from the beginning."},
    {179, "     Clicking on play with right mouse button "},
    {191, "     continues play back from the place "},
    {203, "     last stopped."},
    {220, "F6 - or Left mouse button. Stops playback and"},
    {232, "     sets end as the place to continue recording."},
    {244, "F7 - or Right mouse button. Stops playback, sets "},
    {256, "     it as the place to continue recording."},
    {268, "F8 - or Left mouse button. Starts recording a "},
    {280, "     with clear memory from the beginning."},
    {292, "F9 - or Right mouse button. Continues recording"},
    {304, "     from the end of the place set by playback."},
    {316, "F10 - Stops recording."},
    {328, " d  - Toggles direction of playback."},
    {340, " ,  - Decreases playback speed."},
    {352, " .  _ Increases playback speed."},
}};

constexpr int kBodyX = 125;

void DrawPanel() {
  DrawBox(110, 15, 530, 455, 5, Bevel::Raised, LastEdges::BottomRight);
  // The white page sinks into the frame.
  DrawBox(120, 25, 520, 445, 15, Bevel::Sunk, LastEdges::TopLeft);

  SetUserCharSize(1, 2, 1, 2);
  SetTextStyle(TriplexFont, HorizDir, 0);
  SetColor(12);
  OutTextXY(181, 28, "    Noterama V1.0 July 1993");

  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(0);
  for (const HelpLine& line : kHelpBody) OutTextXY(kBodyX, line.y, line.text);

  SetColor(2);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(145, 432, " Press a key or mouse button to continue");
}

}  // namespace

void HandleHelpButton() {
  const ScreenButton& help = CommandButtons[HelpButton];
  if (LeftClickInside(help)) {
    SetTextStyle(TriplexFont, HorizDir, 4);
    TogglePointer();
    ButtonDown(help);
    state.mouseButtons = 0;
    state.clickTaken = 1;  // it opens the panel, and does not close it
    ShowHelp();
    ButtonUp(help);
    TogglePointer();
  }
  if (state.helpRequested == 1) {
    SetTextStyle(TriplexFont, HorizDir, 4);
    TogglePointer();
    ButtonDown(help);
    ShowHelp();
    ButtonUp(help);
    TogglePointer();
    state.helpRequested = 0;
  }
}

void ShowHelp() {
  LetGoOfKeys();
  GetImage(110, 15, 530, 160, state.helpBackdropTop);
  GetImage(110, 161, 530, 306, state.helpBackdropMiddle);
  GetImage(110, 306, 530, 455, state.helpBackdropBottom);
  DrawPanel();
  SetColor(0);
  SetTextStyle(TriplexFont, HorizDir, 4);

  // Intended: a key that closes the panel is not read; the main loop acts on
  // it afterwards, so F2 opens the panel again and F1 quits. A click pressed
  // on the panel is taken with it; a button held since before it opened
  // closes it at once and goes on as it was.
  bool buttonsWereUp = false;
  while (state.helpDismissed == 0) {
    PollMouse();
    if (state.mouseButtons > 0) {
      state.helpDismissed = 1;
      if (buttonsWereUp) state.clickTaken = 1;
    } else {
      buttonsWereUp = true;
    }
    if (KeyPressed()) state.helpDismissed = 1;
  }

  PutImage(110, 15, state.helpBackdropTop, NormalPut);
  PutImage(110, 161, state.helpBackdropMiddle, NormalPut);
  PutImage(110, 306, state.helpBackdropBottom, NormalPut);
  state.helpDismissed = 0;
  state.mouseButtons = 0;
}
