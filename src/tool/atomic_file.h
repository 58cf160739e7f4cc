// Writing a file so that it appears whole or not at all: the bytes go to a
// temporary file in the target's folder, which is flushed to disk and renamed
// over the target, and the folder is flushed too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

class AtomicFile {
 public:
  // Creates the temporary file; throws ToolError when the folder refuses it.
  explicit AtomicFile(std::filesystem::path target);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The temporary file, for writers that open files by name.
  const std::filesystem::path& TempPath() const { return tempPath_; }
  int Descriptor() const { return fd_; }
  // Appends to the temporary file; throws ToolError.
  void Write(std::span<const std::uint8_t> bytes);
  // Flushes, renames over the target and flushes the folder; throws ToolError.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path tempPath_;
  int fd_ = -1;
  bool committed_ = false;
};
