#include "launch/launch.h"

#include "launch/command_line.h"

std::optional<int> PrepareLaunch(const std::vector<std::string>& arguments, const UserEnvironment& user,
                                 std::ostream& out, std::ostream& err) {
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    case CommandLine::Action::ShowHelp:
      out << UsageText();
      return 0;
    case CommandLine::Action::ShowVersion:
      out << "noterama " NOTERAMA_VERSION "\n";
      return 0;
    case CommandLine::Action::UsageError:
      err << "noterama: " << line.error << "\n" << UsageText();
      return kUsageFault;
    case CommandLine::Action::Run:
      break;
  }
  std::filesystem::path folder = line.folder;
  if (line.desktop) {
    if (user.home.empty()) {
      err << "noterama: no home folder to keep the recordings in (HOME is not set)\n";
      return kLaunchFailed;
    }
    folder = DesktopRecordingsFolder(user);
  }
  if (folder.empty()) return std::nullopt;
  if (const std::optional<std::string> reason = EnterFolder(folder)) {
    err << "noterama: " << *reason << "\n";
    return kLaunchFailed;
  }
  return std::nullopt;
}
