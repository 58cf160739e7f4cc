// noterama-tool link and import --from-link, through the real program: a
// file becomes a link and the link the same file again; a bad link or a file
// that cannot travel is refused with its reason.
#include <gtest/gtest.h>

#include "tool_fixture.h"

namespace {

std::string Line(const std::string& out) { return out.substr(0, out.find('\n')); }

TEST(ToolLink, AFileBecomesALinkAndTheLinkTheSameFile) {
  const auto folder = MakeRunFolder(false);
  // A continued recording: old keys stand behind its end mark.
  Bytes tune = RecordingOf({{0, 3}, {1, 12}, {0, 4}, {17, 30}, {36, 2}});
  std::fill(tune.begin() + 100, tune.begin() + 140, 9);
  tune[140] = EndMark;
  WriteBytes(folder / "tune.rec", tune);

  const ToolRun link = RunTool(folder, {"link", "tune.rec"});
  ASSERT_EQ(link.exitCode, 0) << link.err;
  EXPECT_EQ(link.out, "rec=1:tune.rec:A3B12A4R30k2yA48J40yA29859\n");

  const ToolRun import = RunTool(folder, {"import", "--from-link", Line(link.out), "copy.rec"});
  ASSERT_EQ(import.exitCode, 0) << import.err;
  EXPECT_EQ(import.out, "copy.rec: 51 steps, from the link of tune.rec\n");
  EXPECT_TRUE(ReadBytes<Bytes>(folder / "copy.rec") == tune);

  // A whole address on the page, under another name, imports the same.
  const ToolRun page =
      RunTool(folder, {"link", "tune.rec", "--name", "our:song", "--page", "http://127.0.0.1:8000/#old"});
  ASSERT_EQ(page.exitCode, 0) << page.err;
  EXPECT_EQ(page.out, "http://127.0.0.1:8000/#rec=1:our%3Asong:A3B12A4R30k2yA48J40yA29859\n");
  const ToolRun again = RunTool(folder, {"import", Line(page.out), "again.rec", "--from-link"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "again.rec: 51 steps, from the link of our:song\n");
  EXPECT_TRUE(ReadBytes<Bytes>(folder / "again.rec") == tune);
}

TEST(ToolLink, ABadLinkWritesNothingAndSaysWhy) {
  const auto folder = MakeRunFolder(false);
  const struct {
    std::string link;
    std::string says;
  } cases[] = {
      {"rec=1:a%2Fb:yA29999", "the name holds '/', which cannot stand in a file name"},
      {"rec=1:song:yA2999", "the cells end after cell 3000, short of a recording's 30000"},
      {"rec=1:song:yA99999999999999999999", "the run at place 2 of the cells goes past cell 30000"},
      {"rec=1:song:yA29998m", "the letter 'm' at place 8 of the cells stands for 38"},
      {"rec=9:song:yA29999", "it is of format 9"},
      {"tune.mid", "it holds no recording"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(folder, {"import", "--from-link", c.link, "out.rec"});
    EXPECT_EQ(run.exitCode, 1) << c.link;
    EXPECT_TRUE(run.err.starts_with("noterama-tool: cannot import the link: " + c.says)) << run.err;
    EXPECT_TRUE(FolderNames(folder).empty()) << c.link;
  }
}

TEST(ToolLink, AFileThatCannotTravelIsRefused) {
  const auto folder = MakeRunFolder(false);
  Bytes odd = RecordingOf({{5, 10}});
  odd[3] = 60;
  WriteBytes(folder / "odd.rec", odd);
  WriteBytes(folder / "my song", RecordingOf({{5, 10}}));
  WriteBytes(folder / "short.rec", Bytes(100, 0));
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  } cases[] = {
      {{"link", "odd.rec"}, 1, "odd.rec is not a sound recording: cell 4 holds 60"},
      {{"link", "short.rec"}, 1, "short.rec is not a sound recording: it is 100 bytes long"},
      {{"link", "absent.rec"}, 1, "cannot read absent.rec"},
      {{"link", "my song"},
       1,
       "cannot make a link of my song: the name holds a blank, which cannot be typed into a file name; "
       "--name gives it another"},
      {{"link", "my song", "--name", "ABCDEFGHIJKLM"}, 1, "the name has 13 characters, more than the 12"},
      {{"import", "--from-link", "rec=1:a:yA29999", "out.rec", "--speed", "3"}, 2, "excludes"},
      {{"import", "--from-link", "rec=1:a:yA29999", "out.rec", "--cut"}, 2, "excludes"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(folder, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
    EXPECT_EQ(run.out, "") << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(RunTool(folder, {"link", "my song", "--name", "song"}).out, "rec=1:song:F10yA29989\n");
}

}  // namespace
