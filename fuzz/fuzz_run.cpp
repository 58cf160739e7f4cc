#include "fuzz_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/scripted_backend.h"
#include "screen/main_screen.h"
#include "screen/pointer.h"
#include "shell/program_state.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFiles[] = {"noterama.pal", "pointer.spr", "finger.spr"};

// Far beyond the longest playback, so that the clock never runs out while a
// body drives the program; a key read with none waiting still ends the run.
constexpr const char* kClockScript = "wait 1000000000\n";

}  // namespace

const fs::path& FuzzScratchFolder() {
  static const fs::path folder = [] {
    const fs::path dir = fs::temp_directory_path() / ("noterama-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : kDataFiles) fs::copy_file(fs::path(NOTERAMA_DATA_DIR) / name, dir / name);
    return dir;
  }();
  // Registered once the folder's name is made, so that it runs before the
  // name is destroyed at exit.
  static const bool removedAtExit = [] {
    std::atexit([] {
      std::error_code error;
      fs::remove_all(FuzzScratchFolder(), error);
    });
    return true;
  }();
  (void)removedAtExit;
  return folder;
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(FuzzScratchFolder() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FuzzCheck(static_cast<bool>(out), "the scratch folder takes a file");
}

void RestoreDataFile(const std::string& name) {
  fs::copy_file(fs::path(NOTERAMA_DATA_DIR) / name, FuzzScratchFolder() / name,
                fs::copy_options::overwrite_existing);
}

int RunOnScriptedPc(const std::function<void()>& body) {
  std::istringstream script(kClockScript);
  ScriptedOptions options;
  options.shotFolder = FuzzScratchFolder();
  ScriptedBackend backend(script, options);
  SetBackend(&backend);
  ResetMachine();
  ClearProgramState();
  const fs::path before = fs::current_path();
  fs::current_path(FuzzScratchFolder());
  int exitCode = -1;
  try {
    body();
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  fs::current_path(before);
  return exitCode;
}

void TypeKeys(std::string_view keys) {
  for (char c : keys) PushKeyCode(static_cast<std::uint8_t>(c));
}

std::vector<std::uint8_t> ScreenWithoutPointer() {
  TogglePointer();
  const auto& pixels = TheMachine().pixels;
  std::vector<std::uint8_t> copy(pixels.begin(), pixels.end());
  TogglePointer();
  return copy;
}

void FuzzCheck(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
