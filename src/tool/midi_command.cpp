// noterama-tool midi: a recording as a Standard MIDI File.
#include "state/program_state.h"
#include "tool/commands.h"
#include "tool/key_notes.h"
#include "tool/midi_file.h"
#include "tool/output_file.h"
#include "tool/playback_pc.h"
#include "tool/recording_file.h"

void ExportMidi(const std::filesystem::path& recording, const std::filesystem::path& midi, int speedSlot) {
  LoadRecording(recording);
  const double stepMs = StepDelayMs(speedSlot);
  // Every recorded step counts, so that the rests before the end mark and the
  // last step of a full recording come back when the file is imported.
  const int steps = RecordedSteps();
  std::vector<MidiNote> notes;
  int runStart = 1;
  for (int cell = 1; cell <= steps; ++cell) {
    const int code = RecordingBuffer[cell];
    const bool runEnds = cell == steps || RecordingBuffer[cell + 1] != code;
    if (!runEnds) continue;
    if (code != 0) notes.push_back({(runStart - 1) * stepMs, cell * stepMs, MidiNoteOfKey(code)});
    runStart = cell + 1;
  }
  WriteOutputFile(midi, EncodeMidiFile(notes, steps * stepMs, recording.filename().string()));
}
