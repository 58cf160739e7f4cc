#include "launch/recordings_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The value of a KEY="VALUE" line as the shell reads it: backslash takes the
// next character as it stands. None for a line that is not of that form.
std::optional<std::string> QuotedValue(const std::string& line, const std::string& key) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, key.size() + 2, key + "=\"") != 0)
    return std::nullopt;
  std::string value;
  for (std::size_t i = start + key.size() + 2; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return std::nullopt;
}

// Without "." and ".." parts and without a trailing slash, for comparing.
fs::path Tidy(const fs::path& path) {
  fs::path tidy = path.lexically_normal();
  if (!tidy.has_filename() && tidy.has_relative_path()) tidy = tidy.parent_path();
  return tidy;
}

}  // namespace

UserEnvironment UserEnvironmentOfProcess() {
  UserEnvironment user;
  const char* home = std::getenv("HOME");
  if (home && *home) {
    user.home = home;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    user.home = entry->pw_dir;
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME")) user.xdgConfigHome = config;
  return user;
}

std::optional<fs::path> MusicFolder(const UserEnvironment& user) {
  const fs::path home = Tidy(user.home);
  // A relative XDG_CONFIG_HOME is to be ignored, as for every XDG base folder.
  const fs::path config =
      fs::path(user.xdgConfigHome).is_absolute() ? fs::path(user.xdgConfigHome) : home / ".config";
  std::ifstream file(config / "user-dirs.dirs");
  std::optional<fs::path> music;
  std::string line;
  while (std::getline(file, line)) {
    const std::optional<std::string> value = QuotedValue(line, "XDG_MUSIC_DIR");
    // The file is sourced by shells: a later line overrides an earlier one.
    if (value && (*value == "$HOME" || value->starts_with("$HOME/"))) {
      music = Tidy(home / value->substr(std::min<std::size_t>(value->size(), 6)));
    } else if (value && value->starts_with("/")) {
      music = Tidy(*value);
    }
  }
  // A user directory set to the home folder is one switched off.
  if (music == home) return std::nullopt;
  return music;
}

fs::path DesktopRecordingsFolder(const UserEnvironment& user) {
  const std::optional<fs::path> music = MusicFolder(user);
  return (music ? *music : fs::path(user.home)) / "Noterama";
}

std::optional<std::string> EnterFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
    return "cannot use " + folder.string() + " as the program's folder: it is not a folder";
  }
  fs::create_directories(folder, error);
  if (error) return "cannot make the folder " + folder.string() + ": " + error.message();
  if (chdir(folder.c_str()) != 0) {
    return "cannot enter the folder " + folder.string() + ": " + std::strerror(errno);
  }
  return std::nullopt;
}
