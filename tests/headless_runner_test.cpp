// noterama-headless as a command: its options, folders, output and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "file_bytes.h"
#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

// Runs the runner from folder `from` with the arguments; its exit code.
int Runner(const fs::path& from, const std::string& arguments, const fs::path& output) {
  const std::string command = "cd '" + from.string() + "' && '" NOTERAMA_HEADLESS "' " + arguments + " >'" +
                              output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessRunner, FoldersOutputAndExitCodes) {
  const fs::path from = MakeRunFolder(false);
  const fs::path dir = MakeRunFolder();
  std::ofstream(from / "play.txt") << "key Enter\nwait 50\nmouse 30 400 left\nwait 40\nshot main.png\n"
                                      "mouse 30 400\nwait 10\nkey F1\nwait 50\n";
  EXPECT_EQ(
      Runner(from, "--script play.txt --speaker tones.txt --dir '" + dir.string() + "'", from / "out.txt"),
      0);
  EXPECT_TRUE(fs::exists(dir / "main.png"));  // the program's folder
  EXPECT_FALSE(fs::exists(from / "main.png"));
  const std::string tones = ReadBytes(from / "tones.txt");
  EXPECT_NE(tones.find(" 139\n"), std::string::npos) << tones;
  EXPECT_NE(ReadBytes(from / "out.txt").find("Press Esc to abort, any other key to continue."),
            std::string::npos);

  // The script may also lie in DIR; running out of script ends with 125.
  std::ofstream(dir / "idle.txt") << "key Enter\nwait 20\n";
  EXPECT_EQ(Runner(from, "--script idle.txt --dir '" + dir.string() + "'", from / "out2.txt"), 125);
  // A script from standard input; a bad line is reported with exit code 2.
  EXPECT_EQ(
      Runner(from, "--dir '" + dir.string() + "' <'" + (dir / "idle.txt").string() + "'", from / "out3.txt"),
      125);
  std::ofstream(from / "bad.txt") << "key Enter\nfly 3\n";
  EXPECT_EQ(Runner(from, "--script bad.txt --dir '" + dir.string() + "'", from / "out4.txt"), 2);
  EXPECT_NE(ReadBytes(from / "out4.txt").find("script line 2"), std::string::npos);
}

TEST(HeadlessRunner, MissingDataFileEndsWithItsMessage) {
  const fs::path dir = MakeRunFolder(false);
  std::ofstream(dir / "s.txt") << "wait 10\n";
  EXPECT_EQ(Runner(dir, "--script s.txt", dir / "out.txt"), 0);
  EXPECT_NE(ReadBytes(dir / "out.txt").find("File pointer.spr is missing, see noterama.doc for help"),
            std::string::npos);
}

}  // namespace
