#include "tool/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/tool_error.h"

namespace fs = std::filesystem;

namespace {

std::string Failure(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

fs::path FolderOf(const fs::path& target) {
  const fs::path parent = target.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

void FlushFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw ToolError(Failure("cannot open the folder", folder));
  const int result = fsync(fd);
  close(fd);
  if (result != 0) throw ToolError(Failure("cannot flush the folder", folder));
}

}  // namespace

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
  // A hidden name, so that a half-written file never passes for a finished one.
  std::string hidden = target_.filename().string();
  hidden.insert(0, 1, '.');
  hidden += ".XXXXXX";
  const std::string pattern = (FolderOf(target_) / hidden).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) throw ToolError(Failure("cannot write in the folder of", target_));
  tempPath_ = name.data();
  // mkostemp makes the file private: a replaced file keeps its rights, a new
  // one gets the usual.
  struct stat old {};
  if (stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    fchmod(fd_, old.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_) unlink(tempPath_.c_str());
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw ToolError(Failure("cannot write", target_));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void AtomicFile::Commit() {
  if (fsync(fd_) != 0) throw ToolError(Failure("cannot flush", target_));
  const int result = close(fd_);
  fd_ = -1;
  if (result != 0) throw ToolError(Failure("cannot write", target_));
  if (std::rename(tempPath_.c_str(), target_.c_str()) != 0)
    throw ToolError(Failure("cannot create", target_));
  committed_ = true;
  FlushFolder(FolderOf(target_));
}
