// The help panel over the main screen.
#pragma once

void HandleHelpButton();
void ShowHelp();
