// Handlers and drawings that the tick calls and that are not built yet: each
// does nothing until the part of the program it belongs to is written.
#include "files/confirm_dialogs.h"
#include "files/recording_files.h"
#include "music/note_table.h"
#include "music/player.h"
#include "music/recorder.h"
#include "music/speed_direction.h"
#include "platform/pc.h"
#include "screen/help_panel.h"
#include "screen/main_screen.h"
#include "screen/pointer.h"
#include "shell/program_state.h"

// Not built yet: the main screen.
void DrawMainScreen() {}
// Not built yet: the handlers of the buttons, the keyboard and the recorder.
void HandleHelpButton() {}
