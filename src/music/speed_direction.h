// The speed slider and the two direction buttons.
#pragma once

void HandleSpeedSlider();
void SelectSpeedSlot(int slot);
void DrawSpeedScale();
void HandleDirectionButtons();
void SetDirectionBackward();
void SetDirectionForward();
