// The looks of the playback controls: the speed scale with its mark and the
// two direction buttons.
#pragma once

// Wipes the mark at state.speedMarkX and draws the scale's lines over it.
void DrawSpeedScale();
// The speed mark: a thick light line across the scale at x.
void DrawSpeedMark(int x);
// The direction buttons at start: forwards pressed, backwards raised.
void ShowStartDirection();
// The direction buttons as a switch to a direction draws them: its own button
// pressed, the other raised.
void ShowDirection(bool forward);
