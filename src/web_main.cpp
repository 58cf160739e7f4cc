// noterama in a browser tab: the program on the web backend, its current
// folder kept in the browser's storage, and what the page around the canvas
// asks of it: whether a recording is unsaved, recordings as links, and what
// became of a load or a save, for the page's status line.
#include <emscripten.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "files/file_system_calls.h"
#include "files/recording_file_io.h"
#include "files/recording_link.h"
#include "files/recording_rescue.h"
#include "host/web/web_backend.h"
#include "shell/startup.h"
#include "state/program_state.h"
#include "state/recording_damage.h"

namespace {

bool running = false;
RecordingLinkContents decoded;
std::string answer;

// The recordings folder (web/folder.js), kept in the browser's storage:
// loaded, and made the current folder.
EM_ASYNC_JS(void, JsMountFolder, (), { await Module.folder.mount(); });

// What the program's file dialogs did, seen from outside the program: the
// folder's files it opened or named by a rename (its file calls go through
// fileSystemCalls, which this watches), and the names it refused untried.
struct FileCall {
  enum Kind { kOpened, kMissing, kRefused, kRenamed, kLoadUntried, kSaveUntried } kind;
  std::string name;
  int error = 0;
};
std::vector<FileCall> fileCalls;
// The two names as the last entry began: the one typed is the one changed.
std::string loadNameAsked;
std::string saveNameAsked;
std::string news;

// The last part of a path: the folder is the current one.
std::string NameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// A recording's name, not a save's hidden file beside it.
bool Watched(const std::string& name) { return !name.empty() && name[0] != '.'; }

int WatchedOpen(const char* path, int flags, mode_t mode) {
  const int fd = kSystemFileCalls.open(path, flags, mode);
  const int error = errno;
  // A load, and a save's look for an old file, open it for reading and
  // writing, and create nothing.
  if ((flags & O_ACCMODE) == O_RDWR && (flags & (O_CREAT | O_DIRECTORY)) == 0 && Watched(NameOf(path))) {
    const FileCall::Kind kind = fd >= 0           ? FileCall::kOpened
                                : error == ENOENT ? FileCall::kMissing
                                                  : FileCall::kRefused;
    fileCalls.push_back({kind, NameOf(path), error});
  }
  errno = error;
  return fd;
}

int WatchedRename(const char* from, const char* to) {
  const int result = kSystemFileCalls.rename(from, to);
  const int error = errno;
  if (result == 0 && Watched(NameOf(to))) fileCalls.push_back({FileCall::kRenamed, NameOf(to)});
  errno = error;
  return result;
}

std::string Trimmed(const std::string& typed) {
  const std::size_t end = typed.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : typed.substr(0, end + 1);
}

// A name entered with a '/' in it is refused untried, with no file call:
// seen as its entry ends, however soon the keys after it come.
void WatchNames(bool asked) {
  if (asked) {
    loadNameAsked = state.loadName;
    saveNameAsked = state.saveName;
    return;
  }
  if (state.nameAccepted == 0) return;
  const auto untried = [](const std::string& before, const std::string& now, FileCall::Kind kind) {
    const std::string name = Trimmed(now);
    if (now != before && name.find('/') != std::string::npos) fileCalls.push_back({kind, name});
  };
  untried(loadNameAsked, state.loadName, FileCall::kLoadUntried);
  untried(saveNameAsked, state.saveName, FileCall::kSaveUntried);
}

// What an opened file holds, in the words of noterama-tool's info.
std::string DamageOf(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t cells = std::min<std::size_t>(bytes.size(), kRecordingCells);
  return RecordingDamage(std::span(bytes).first(cells), bytes.size());
}

// The news of the calls made since the last look.
std::string FileNews() {
  std::string said;
  for (std::size_t i = 0; i < fileCalls.size(); ++i) {
    const FileCall& call = fileCalls[i];
    bool savedLater = false;
    for (std::size_t j = i + 1; j < fileCalls.size(); ++j)
      savedLater = savedLater || (fileCalls[j].kind == FileCall::kRenamed && fileCalls[j].name == call.name);
    if (call.kind == FileCall::kRenamed) {
      said = "Saved " + call.name + ".";
    } else if (call.kind == FileCall::kMissing && !savedLater) {
      said = "No file named " + call.name + ".";
    } else if (call.kind == FileCall::kLoadUntried || call.kind == FileCall::kSaveUntried) {
      const char* verb = call.kind == FileCall::kLoadUntried ? "loaded" : "saved";
      said = call.name + " was not " + verb + ": / cannot be in a name.";
    } else if (call.kind == FileCall::kRefused) {
      said = call.name + " cannot be opened: " + std::strerror(call.error) + ".";
    } else if (call.kind == FileCall::kOpened && !savedLater) {
      // The load took it and closed its dialog, or the save found it there
      // and asks whether to overwrite it.
      const std::string damage = DamageOf(call.name);
      const bool loaded = state.fileDialogDone == 1 && DiskFileName(state.loadName) == call.name;
      if (loaded) {
        said = "Loaded " + call.name + (damage.empty() ? "." : "; " + NotARecording(call.name, damage) + ".");
      } else if (!damage.empty()) {
        said = NotARecording(call.name, damage) + ".";
      }
    }
  }
  fileCalls.clear();
  return said;
}

}  // namespace

extern "C" {

// Whether leaving the page now would lose a recording.
EMSCRIPTEN_KEEPALIVE int web_unsaved() { return running && state.recordingSaved == 0 ? 1 : 0; }

// Whether the program ended with a recording unsaved (F1 quits without a
// question), which the page then offers to keep.
EMSCRIPTEN_KEEPALIVE int web_left_unsaved() { return !running && state.recordingSaved == 0 ? 1 : 0; }

// That recording, kept in a new file of the folder: its name, or "!" and why
// none was written; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* web_keep_left_recording() {
  answer.clear();
  if (web_left_unsaved() == 1) {
    if (const std::optional<RescuedRecording> kept = RescueUnsavedRecording()) {
      if (kept->error.empty()) {
        answer = kept->name;
        state.recordingSaved = 1;
      } else {
        answer = "!" + kept->error;
      }
    }
  }
  return answer.c_str();
}

// Why a file of this name cannot go into the folder; "" when it can.
EMSCRIPTEN_KEEPALIVE const char* web_name_refusal(const char* name) {
  answer = RecordingNameRefusal(name);
  return answer.c_str();
}

// The link of the folder's file name: its fragment, or "!" and why there is none.
EMSCRIPTEN_KEEPALIVE const char* web_link_of(const char* name, const std::uint8_t* bytes, int size) {
  const RecordingLinkText link =
      EncodeRecordingLink(name, {bytes, static_cast<std::size_t>(size < 0 ? 0 : size)});
  answer = link.error.empty() ? link.fragment : "!" + link.error;
  return answer.c_str();
}

// Reads a link; "" when it holds a recording (web_link_name and
// web_link_cells then give it), otherwise why it is refused.
EMSCRIPTEN_KEEPALIVE const char* web_read_link(const char* link) {
  decoded = DecodeRecordingLink(link);
  return decoded.error.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* web_link_name() { return decoded.name.c_str(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_link_cells() { return decoded.cells.data(); }
EMSCRIPTEN_KEEPALIVE int web_link_size() { return static_cast<int>(decoded.cells.size()); }

// What the program's loads and saves came to since the last call: one line
// for the page's status line, or "".
EMSCRIPTEN_KEEPALIVE const char* web_file_news() {
  news = FileNews();
  return news.c_str();
}
}

int main() {
  WebBackend backend;
  backend.WatchNameAsked(WatchNames);
  JsMountFolder();
  fileSystemCalls.open = WatchedOpen;
  fileSystemCalls.rename = WatchedRename;
  for (;;) {
    running = true;
    const int exitCode = RunProgramOn(backend);
    running = false;
    backend.WaitForRestart(exitCode);
  }
}
