// The player: the Play button and the playback loop with the finger.
#pragma once

void HandlePlayButton();
void PlayRecording();
