// Recording files as the tool reads and writes them: the image of the
// RecordingBuffer, checked cell by cell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct RecordingCheck {
  std::uintmax_t sizeBytes = 0;
  int firstBadCell = 0;  // 0: every cell read holds a rest, a key or the end mark
  std::uint8_t badValue = 0;
};

// Reads the file's first 30000 bytes into RecordingBuffer (cells the file
// lacks become 0) and checks the file. Throws ToolError when it cannot be read.
RecordingCheck CheckRecordingFile(const std::filesystem::path& path);
// What is wrong with the file, in one line; empty for a sound recording.
std::string DescribeDamage(const RecordingCheck& check);
// Reads a sound recording into RecordingBuffer; throws ToolError naming the
// damage of any other file.
void LoadRecording(const std::filesystem::path& path);

// The steps that the recorder wrote: the cells before the first end mark, or
// 29999 when no cell up to 29999 holds one (a full recording).
int RecordedSteps();

// Writes RecordingBuffer as a recording file, whole or not at all.
void SaveRecording(const std::filesystem::path& path);
