#include "tool/output_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "files/atomic_write.h"
#include "tool/tool_error.h"

void WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Every step of the writer works in the file's folder: the temporary file,
  // the rename and the flush of the folder.
  if (!WriteFileAtomically(path.string(), bytes))
    throw ToolError("cannot write in the folder of " + path.string() + ": " + std::strerror(errno));
}
