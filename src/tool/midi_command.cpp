// noterama-tool midi: a recording as a Standard MIDI File.
#include "music/playback_way.h"
#include "music/speed_direction.h"
#include "tool/commands.h"
#include "tool/key_notes.h"
#include "tool/midi_file.h"
#include "tool/output_file.h"
#include "tool/recording_file.h"

void ExportMidi(const std::filesystem::path& recording, const std::filesystem::path& midi, int speedSlot) {
  const CellBuffer cells = LoadRecording(recording);
  const double stepMs = StepDelayMs(speedSlot);
  // The steps as Play plays them, so that the file sounds as the playback
  // does, the rests before the end mark included.
  const std::vector<std::int16_t> played = PlayedCells(cells, true);
  const int steps = static_cast<int>(played.size());
  std::vector<MidiNote> notes;
  int runStart = 0;
  for (int step = 0; step < steps; ++step) {
    const int code = cells[played[step]];
    const bool runEnds = step + 1 == steps || cells[played[step + 1]] != code;
    if (!runEnds) continue;
    if (code != 0) notes.push_back({runStart * stepMs, (step + 1) * stepMs, MidiNoteOfKey(code)});
    runStart = step + 1;
  }
  WriteOutputFile(midi, EncodeMidiFile(notes, steps * stepMs, recording.filename().string()));
}
