// Loading and saving recordings through a typed file name.
#pragma once

#include <string>

void HandleLoadButton();
void HandleSaveButton();
void DrawFileDialog(const char* secondLine);
void EnterFileName(std::string& name);
void LoadRecordingDialog();
void SaveRecordingDialog();
