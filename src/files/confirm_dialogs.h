// The three yes/no questions and the Quit button.
#pragma once

void DrawQuestionBox();
void HandleQuitButton();
void ConfirmQuit();
void ConfirmOverwrite();
void PromptUnsavedRecording();
