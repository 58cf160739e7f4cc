#include "files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "files/file_system_calls.h"

namespace {

constexpr int kTempNameTries = 100;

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

// A signal may cut a flush short before it is done; begun again, it goes on.
int SyncFile(int fd) {
  int result;
  do result = fileSystemCalls.fsync(fd);
  while (result != 0 && errno == EINTR);
  return result;
}

std::string FileToReplace(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// A new file of the folder's usual rights (0666 less the umask); its name in
// tempPath. Hidden, so that a half-written file never passes for a finished one.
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
  const bool synced = SyncFile(fd) == 0 || errno == EINVAL;
  const int reason = errno;
  fileSystemCalls.close(fd);
  errno = reason;
  return synced;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string target = FileToReplace(path);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;

  const std::string folder = FolderOf(target);
  std::string tempPath;
  const int fd = CreateTempFile(folder, tempPath);
  if (fd < 0) return false;
  if (replacing) {
    // Best effort: a file system without owners or rights still saves.
    (void)::fchown(fd, old.st_uid, old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
  }
  // The first failure's reason is the one to tell, not a later cleanup's.
  bool written = WriteFully(fd, bytes) && SyncFile(fd) == 0;
  int reason = errno;
  if (fileSystemCalls.close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (written && fileSystemCalls.rename(tempPath.c_str(), target.c_str()) != 0) {
    written = false;
    reason = errno;
  }
  if (!written) {
    fileSystemCalls.unlink(tempPath.c_str());
    errno = reason;
    return false;
  }
  // The file is in place; unflushed, its name might not survive a power cut.
  return SyncFolder(folder);
}
