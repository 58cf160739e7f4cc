// Where a desktop launch keeps the recordings, and entering the program's
// folder before anything is shown.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What the folders depend on, from the process's environment.
struct UserEnvironment {
  std::string home;           // $HOME, else the user's home from the password file
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME; empty when not set
};

UserEnvironment UserEnvironmentOfProcess();

// The music folder named by XDG_MUSIC_DIR in the XDG user directories file
// ($XDG_CONFIG_HOME/user-dirs.dirs, ~/.config when not set); none when the
// file names none, or names the home folder itself (a folder switched off).
std::optional<std::filesystem::path> MusicFolder(const UserEnvironment& user);

// Noterama in the music folder, ~/Noterama when there is none.
std::filesystem::path DesktopRecordingsFolder(const UserEnvironment& user);

// Makes the folder (and its parents) when missing and makes it the current
// directory; the reason, for the user, when that cannot be done.
std::optional<std::string> EnterFolder(const std::filesystem::path& folder);
