#include "files/recording_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr int kTempNameTries = 100;

// Reads until into is full or the file ends; the number of bytes read.
std::size_t ReadFully(int fd, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = fileSystemCalls.read(fd, into.data() + done, into.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool WriteFully(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = fileSystemCalls.write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Saving through a symbolic link replaces the file it points to, not the link.
std::string FileToReplace(const std::string& name) {
  char resolved[PATH_MAX];
  return ::realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

bool OpensForWriting(const std::string& path) {
  const int fd = fileSystemCalls.open(path.c_str(), O_WRONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  fileSystemCalls.close(fd);
  return true;
}

// A new file of the folder's usual rights (0666 less the umask); its name in tempPath.
int CreateTempFile(const std::string& folder, std::string& tempPath) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    tempPath = folder + "/.noterama-save-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const int fd = fileSystemCalls.open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the new name survive a power cut. A file system that cannot flush a
// folder (EINVAL) keeps its names without it.
bool SyncFolder(const std::string& folder) {
  const int fd = fileSystemCalls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool synced = fileSystemCalls.fsync(fd) == 0 || errno == EINVAL;
  fileSystemCalls.close(fd);
  return synced;
}

}  // namespace

const FileSystemCalls kSystemFileCalls{SystemOpen, ::read, ::write, ::fsync, ::close, ::rename, ::unlink};
FileSystemCalls fileSystemCalls = kSystemFileCalls;

std::optional<std::string> DiskFileName(const std::string& typedName) {
  const std::size_t end = typedName.find_last_not_of(' ');
  if (end == std::string::npos) return std::nullopt;
  std::string name = typedName.substr(0, end + 1);
  if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos) return std::nullopt;
  return name;
}

bool ReadRecordingFile(const std::string& typedName, RecordingCells cells) {
  const std::optional<std::string> name = DiskFileName(typedName);
  if (!name) return false;
  const int fd = fileSystemCalls.open(name->c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return false;
  std::array<std::uint8_t, kRecordingCells> read{};
  const bool whole = ReadFully(fd, read) == read.size();
  const bool closed = fileSystemCalls.close(fd) == 0;
  if (!whole || !closed) return false;
  std::copy(read.begin(), read.end(), cells.begin());
  return true;
}

bool RecordingFileOpens(const std::string& typedName, RecordingCells scratch) {
  const std::optional<std::string> name = DiskFileName(typedName);
  if (!name) return false;
  const int fd = fileSystemCalls.open(name->c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return false;
  ReadFully(fd, scratch);
  fileSystemCalls.close(fd);
  return true;
}

bool WriteRecordingFile(const std::string& typedName, std::span<const std::uint8_t, kRecordingCells> cells) {
  const std::optional<std::string> name = DiskFileName(typedName);
  if (!name) return false;
  const std::string target = FileToReplace(*name);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && (!S_ISREG(old.st_mode) || !OpensForWriting(target))) return false;

  const std::string folder = FolderOf(target);
  std::string tempPath;
  const int fd = CreateTempFile(folder, tempPath);
  if (fd < 0) return false;
  if (replacing) {
    // Best effort: a file system without owners or rights still saves.
    (void)::fchown(fd, old.st_uid, old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
  }
  bool written = WriteFully(fd, cells) && fileSystemCalls.fsync(fd) == 0;
  written = fileSystemCalls.close(fd) == 0 && written;
  if (!written || fileSystemCalls.rename(tempPath.c_str(), target.c_str()) != 0) {
    fileSystemCalls.unlink(tempPath.c_str());
    return false;
  }
  // The file is in place; unflushed, its name might not survive a power cut,
  // so the recording still counts as unsaved.
  return SyncFolder(folder);
}
