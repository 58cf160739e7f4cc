// Writing a file so that it appears whole or not at all. Every system call
// that can fail goes through fileSystemCalls.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Makes the file at path hold exactly bytes, new or replacing the old one.
// The bytes go to a temporary file beside it, which is flushed to disk and
// renamed over the target, and then the folder is flushed, so that on any
// failure the old file stays whole and nothing else is left behind. Through
// a symbolic link the file it points to is replaced, not the link; a replaced
// file keeps its owner and permission bits, a new one gets 0666 less the
// umask. True when the new file and its name are on disk; on false, errno
// holds the reason of the step that failed.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
