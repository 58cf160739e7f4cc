#include "files/file_system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// open is variadic; the table needs a plain function.
int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

}  // namespace

const FileSystemCalls kSystemFileCalls{SystemOpen,  ::read,  ::write,  ::fsync,
                                       ::ftruncate, ::close, ::rename, ::unlink};
FileSystemCalls fileSystemCalls = kSystemFileCalls;
