#include "launch/command_line.h"

namespace {

CommandLine Fault(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(message);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help") {
      line.action = CommandLine::Action::ShowHelp;
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLine::Action::ShowVersion;
      return line;
    }
    if (argument == "--desktop") {
      line.desktop = true;
    } else if (argument == "--folder" || argument.starts_with("--folder=")) {
      if (argument == "--folder") {
        if (i + 1 == arguments.size()) return Fault("--folder needs a folder");
        line.folder = arguments[++i];
      } else {
        line.folder = argument.substr(std::string("--folder=").size());
      }
      if (line.folder.empty()) return Fault("--folder needs a folder");
    } else if (argument.starts_with("-")) {
      return Fault("unknown option " + argument);
    } else {
      return Fault("unexpected argument " + argument);
    }
  }
  // Each names the folder to start in: together they would contradict.
  if (line.desktop && !line.folder.empty()) return Fault("--folder and --desktop cannot be used together");
  return line;
}

std::string UsageText() {
  return "usage: noterama [--folder DIR | --desktop]\n"
         "       noterama --help | --version\n"
         "\n"
         "Noterama, a mouse-driven piano. Recordings are loaded and saved in the\n"
         "folder the program starts in, the current one unless told otherwise.\n"
         "\n"
         "  --folder DIR  start in DIR, made when missing\n"
         "  --desktop     start in Noterama in the user's music folder (XDG user\n"
         "                directories; ~/Noterama when none is set), made when missing\n"
         "  --help        show this help and exit\n"
         "  --version     show the version and exit\n";
}
