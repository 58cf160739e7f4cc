// The way a playback walks the recording's cells.
#include "music/playback_way.h"

#include "music/recorder.h"

std::int16_t PlaybackStart(const CellBuffer& cells, bool forward) { return forward ? 1 : FindEndMark(cells); }

PlaybackPlace StepPlace(const CellBuffer& cells, std::int16_t pos, bool forward) {
  if (forward && pos == kTurnCell) return {1, true};
  if (!forward && pos == 1) return {1, true};
  return {pos, forward && cells[pos] == EndMark};
}

bool TakesAStep(std::uint8_t value) { return value <= kKeyCount; }

std::vector<std::int16_t> PlayedCells(const CellBuffer& cells, std::int16_t from, bool forward) {
  std::vector<std::int16_t> played;
  std::int16_t pos = from;
  for (;;) {
    const PlaybackPlace place = StepPlace(cells, pos, forward);
    if (TakesAStep(cells[place.cell])) played.push_back(place.cell);
    if (place.closing) return played;
    pos = static_cast<std::int16_t>(place.cell + (forward ? 1 : -1));
  }
}

std::vector<std::int16_t> PlayedCells(const CellBuffer& cells, bool forward) {
  return PlayedCells(cells, PlaybackStart(cells, forward), forward);
}
