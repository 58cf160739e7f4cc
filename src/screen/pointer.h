// The software mouse pointer and the two sprite files.
#pragma once

void LoadSprites();
void PollMouse();
void TrackPointer();
void TogglePointer();
