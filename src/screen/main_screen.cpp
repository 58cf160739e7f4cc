// The main screen, drawn once under a blanked palette, and the palette file
// that then gives the sixteen colours their look.
#include "screen/main_screen.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/pc.h"
#include "screen/buttons.h"
#include "screen/data_files.h"
#include "screen/keyboard_rows.h"
#include "screen/note_names.h"
#include "screen/palette_file.h"
#include "screen/playback_controls.h"
#include "state/program_state.h"

std::array<std::array<std::uint8_t, 3>, 16> PaletteTable;

namespace {

constexpr std::size_t kDialogBackdropBytes = 56700;
constexpr std::size_t kFileDialogBackdropBytes = 37800;

constexpr int kWhiteKeyCount = 21;
constexpr int kWhiteKeyPitch = 29;
constexpr int kWhiteKeyWidth = 28;
constexpr int kBlackKeyWidth = 20;
constexpr int kOctaveWidth = 203;
constexpr int kKeyNameY = 260;

// Left edges of C#, D#, F#, G# and A# in the lowest octave.
constexpr std::array<int, 5> kBlackKeyLeftX{34, 63, 121, 150, 179};

// The key names' x positions octave by octave, in the order of the scale
// from C to B.
constexpr std::array<std::array<int, 12>, 3> kKeyNameX{{
    {23, 34, 52, 63, 88, 108, 121, 139, 150, 168, 179, 204},
    {224, 237, 255, 266, 292, 311, 324, 342, 353, 371, 382, 406},
    {427, 441, 458, 470, 491, 514, 528, 545, 557, 574, 586, 605},
}};
// Within an octave the naturals are named first, then the sharps.
constexpr std::array<std::size_t, 12> kKeyNameOrder{0, 2, 4, 5, 7, 9, 11, 1, 3, 6, 8, 10};

constexpr std::array<ButtonId, 7> kCommandRow{QuitButton, HelpButton, LoadButton,  SaveButton,
                                              PlayButton, StopButton, RecordButton};

void DrawKeyboard() {
  SetFillStyle(SolidFill, 15);
  for (int i = 0; i < kWhiteKeyCount; ++i) {
    const int left = 16 + kWhiteKeyPitch * i;
    Bar(left, kKeyTopY, left + kWhiteKeyWidth - 1, kWhiteKeyBottomY);
  }
  SetFillStyle(SolidFill, 0);
  for (int octave = 0; octave < 3; ++octave) {
    for (int leftX : kBlackKeyLeftX) {
      const int left = leftX + kOctaveWidth * octave;
      Bar(left, kKeyTopY, left + kBlackKeyWidth - 1, kBlackKeyBottomY);
    }
  }
}

void DrawKeyNames() {
  for (const auto& octaveX : kKeyNameX) {
    for (std::size_t key : kKeyNameOrder) OutTextXY(octaveX[key], kKeyNameY, kNoteNames[key]);
  }
}

void DrawCaptions() {
  SetTextStyle(TriplexFont, HorizDir, 2);
  OutTextXY(80, 165, "Playback Speed");
  OutTextXY(310, 165, "Direction of playback");
  SetTextStyle(TriplexFont, HorizDir, 0);
  OutTextXY(62, 190, "0.5");
  OutTextXY(152, 190, "1");
  OutTextXY(239, 190, "2");
}

void DrawCommandButtons() {
  SetTextStyle(TriplexFont, HorizDir, 4);
  for (ButtonId id : kCommandRow) ButtonUp(CommandButtons[id]);
}

// Reads the sixteen colours into PaletteTable and the colour registers; a
// value that is no integer ends the program.
void ReadPalette(std::istream& file) {
  PaletteReader reader{file};
  for (int k = 0; k < 16; ++k) {
    auto& levels = PaletteTable[static_cast<std::size_t>(k)];
    for (std::uint8_t& level : levels) {
      if (!ReadPaletteLevel(reader, level)) {
        CloseGraph();
        TextMode(80);
        WriteLine("File noterama.pal: line " + std::to_string(reader.lineNumber) +
                  " holds no whole number, see noterama.doc for help");
        Halt(106);
      }
    }
    SetRGBPalette(k, levels[0], levels[1], levels[2]);
  }
}

}  // namespace

void DrawMainScreen() {
  // Every index shows register 0 until the palette is read: the screen stays
  // one plain colour while it is drawn, then appears at once.
  for (int k = 0; k < 16; ++k) SetPalette(k, 0);
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, 639, 479);
  DrawKeyboard();
  SetFillStyle(SolidFill, 5);
  SetColor(0);
  SetUserCharSize(1, 2, 1, 2);
  SetTextStyle(TriplexFont, HorizDir, 0);
  DrawKeyNames();
  SetTextStyle(TriplexFont, HorizDir, 8);
  for (int i = 0; i < 6; ++i) OutTextXY(60 + i, -10, "NOTERAMA");
  DrawCaptions();
  DrawSpeedScale();
  DrawSpeedMark(state.speedMarkX);
  DrawCommandButtons();
  // Playback runs forwards at start.
  ShowStartDirection();

  // Only a plain file opens as the palette file: a folder of that name
  // would open, read as empty and leave the whole screen black.
  const std::string palettePath = DataFilePath("noterama.pal");
  std::error_code error;
  std::ifstream file;
  if (std::filesystem::is_regular_file(palettePath, error)) file.open(palettePath, std::ios::binary);
  if (!file.is_open()) EndForMissingDataFile("noterama.pal");
  ReadPalette(file);
  for (int k = 0; k < 16; ++k) SetPalette(k, k);
  file.close();

  state.dialogBackdrop.assign(kDialogBackdropBytes, 0);
  state.fileDialogBackdrop.assign(kFileDialogBackdropBytes, 0);
}
