// The tool's output files, written whole or not at all (WriteFileSafely).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

// Makes the file hold exactly bytes; throws ToolError with the system's reason.
void WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
