// The speed slider and the two direction buttons.
#pragma once

#include <cstdint>

void HandleSpeedSlider();
void SelectSpeedSlot(int slot);
void HandleDirectionButtons();
void SetDirectionBackward();
void SetDirectionForward();
// The comma and full-stop keys move speedSlot one slot, within 1 to 11;
// HandleSpeedSlider applies it.
void StepSpeedSlotForKey(std::uint8_t code);
