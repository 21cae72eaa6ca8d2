// The utility as a program: start-up and shutdown on a demo system directory, with and
// without a terminal.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "platform/filelock.h"
#include "tests/support/run_in.h"
#include "tests/support/tempdir.h"
#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::Outcome;
using test::RunIn;
using test::TempDir;
using test::TmuxSession;

// Each test gets its own temporary directory, filled by the demo program before the test body
// runs. SetUp asserts that the program exits with 0, so no test runs against a half-built system.
class KrvutilTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RunIn(demo, std::string(KRVDEMO) + " .").exitCode, 0); }
  TempDir demo;
};

// Matches the shape of a clock time at the start of console and log lines. Hours 00 to 29 also
// pass, so it checks the layout and not that the time is valid.
const std::string kTime = "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]";

TEST_F(KrvutilTest, CommandRunsHeadlessAndLogsStartAndEnd) {
  // Run without a terminal, the utility writes its lines to standard output ending in "\n", while
  // the log file gets the same events ending in "\r\n".
  Outcome r = RunIn(demo, KRVUTIL " index ab");
  EXPECT_EQ(r.exitCode, 0);
  const std::string lines = kTime + " Started indexing all areas\n" + kTime +
                            " Only processing for areas in groups AB\n" + kTime + " Indexing finished\n"
                            "         Indexed [0-9]+ messages in 4 areas\\.\n";
  // regex_match must cover the whole output, from the title line to the closing line, so any extra
  // or missing line fails the test.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("Korvane Util 0\\.92 gamma\n\n" + kTime +
                                                  " Starting Korvane Util v0\\.92 gamma\n" + lines + kTime +
                                                  " Ending program\nEnding Korvane Util v0\\.92 gamma\n")))
      << r.out;
  std::string log = demo.Read("KORVANE.LOG");
  // Each run's block in the log opens after a blank line and ends with one; the "$" ties the
  // ending to the very end of the file.
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n\r\n" + kTime + " Starting Korvane Util v0\\.92 gamma\r\n"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(kTime + " Ending program\r\n\r\n$"))) << log;
}

TEST_F(KrvutilTest, StartUpFailures) {
  TempDir empty;
  // An empty directory has no configuration files, so start-up stops with exit code 1 and a bell
  // character in front of the message.
  Outcome r = RunIn(empty, KRVUTIL " LINK");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Korvane Util 0.92 gamma\n\n\n\a\xE2\x96\xA0 Unable to open configuration files\n\n");

  r = RunIn(demo, KRVUTIL " LINK", {.locale = "C"});  // no UTF-8 locale: the raw PC character
  EXPECT_EQ(r.exitCode, 0);

  // Once the user database is gone, start-up fails at opening that file rather than the
  // configuration as a whole.
  std::remove((demo / "USERBASE.TDB").c_str());
  r = RunIn(demo, KRVUTIL " LINK");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\xE2\x96\xA0 Cannot open "), std::string::npos) << r.out;

  // With no command given, the utility goes to its menu, which RunIn cannot provide a terminal
  // for.
  r = RunIn(demo, KRVUTIL);
  EXPECT_EQ(r.exitCode, 1);  // the menu needs a terminal
  EXPECT_NE(r.out.find("The menu needs a terminal"), std::string::npos);
}

TEST_F(KrvutilTest, SecondProgramIsRefusedWhileTheDatabasesAreOpen) {
  // Locking the first byte of AREABASE.TDB from this process makes the utility see another program
  // holding the databases. The expected output is the lock message, then the advice line, then the
  // general configuration failure.
  int fd = open((demo / "AREABASE.TDB").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(fd));  // this test process stands for the running program
  Outcome r = RunIn(demo, KRVUTIL " PURGE");
  close(fd);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\xE2\x96\xA0 Cannot lock AREABASE.TDB\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("AREABASE.TDB is held by another program (the editor, or a maintenance run); repeat the run"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Unable to open configuration files"), std::string::npos);
}

// CHECK's exit code says "could not run" (2) when it cannot start or cannot read a file, and
// "damage found" (1) only for damage.
TEST_F(KrvutilTest, CheckThatCannotRunExitsTwo) {
  // A lock held elsewhere makes CHECK exit with 2, not 1. Once the lock is released, CHECK on the
  // untouched demo base exits with 0.
  int fd = open((demo / "AREABASE.TDB").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(fd));
  EXPECT_EQ(RunIn(demo, KRVUTIL " CHECK").exitCode, 2);
  close(fd);
  EXPECT_EQ(RunIn(demo, KRVUTIL " CHECK").exitCode, 0);

  const std::string config = demo.Read("KRVCFG.TDB");
  std::filesystem::remove(demo / "KRVCFG.TDB");
  // A directory under the file's name makes reading the configuration fail. The saved bytes are
  // written back afterwards.
  std::filesystem::create_directory(demo / "KRVCFG.TDB");  // the configuration cannot be read
  EXPECT_EQ(RunIn(demo, KRVUTIL " CHECK").exitCode, 2);
  std::filesystem::remove(demo / "KRVCFG.TDB");
  demo.Write("KRVCFG.TDB", config);
}

TEST_F(KrvutilTest, ScreenOnARealTerminal) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  // The program runs in an 80 by 25 tmux pane. The exec makes the pane's exit code the utility's
  // own.
  TmuxSession tmux(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVUTIL "\"");
  ASSERT_TRUE(tmux.WaitForText("Starting Korvane Util v0.92 gamma")) << tmux.Screen();
  std::string screen = tmux.Screen();
  std::vector<std::string> rows;
  // Splits the captured screen at each newline; a final row without a newline is still kept.
  for (size_t at = 0, nl; at < screen.size(); at = nl + 1) {
    nl = screen.find('\n', at);
    if (nl == std::string::npos) nl = screen.size();
    rows.push_back(screen.substr(at, nl - at));
  }
  ASSERT_GE(rows.size(), 24u);
  // rfind with start 0 returning 0 means the first row begins with the title.
  EXPECT_EQ(rows[0].rfind(" Korvane Util v0.92 gamma", 0), 0u) << rows[0];
  EXPECT_EQ(rows[18].find("\u250C Log \u2500"), 0u) << rows[18];  // top border at row 19
  EXPECT_EQ(rows[23].find("\u2514"), 0u) << rows[23];              // bottom border at row 24
  EXPECT_NE(screen.find("This program is a gamma release"), std::string::npos) << screen;
  tmux.Keys("x");  // any key leaves the release notice for the main menu
  ASSERT_TRUE(tmux.WaitForText("Renumber all JAM areas")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Esc return  \u2191\u2193 position  Enter select"), std::string::npos) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Quit?")) << tmux.Screen();
  tmux.Keys("Enter");  // "Yes"
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
  EXPECT_NE(demo.Read("KORVANE.LOG").find(" Ending program\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// Without a terminal, the tester stops before reading any configuration. Inside tmux in an empty
// directory it gets past that check, then fails on the missing files with exit code 1. In the demo
// directory it starts, and a single Escape ends it with 0.
TEST_F(KrvutilTest, TesterStartsWithItsOwnTitleAndTwoBells) {
  TempDir empty;
  Outcome r = RunIn(empty, KRVTEST);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "KrvTest for Korvane 0.92 gamma\n\n\xE2\x96\xA0 KrvTest needs a terminal\n");
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux(80, 25, "sh -c \"cd '" + empty.path() + "' && exec " KRVTEST "\"");
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "1");
  EXPECT_NE(tmux.Screen().find("\u25A0 Unable to open configuration files"), std::string::npos) << tmux.Screen();

  TmuxSession ok(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVTEST "\"");
  ASSERT_TRUE(ok.WaitForText("Starting KrvTest v0.92 gamma")) << ok.Screen();
  EXPECT_EQ(ok.Screen().rfind(" KrvTest for Korvane v0.92 gamma", 0), 0u);
  EXPECT_NE(ok.Screen().find("\u250C Log \u2500"), std::string::npos);  // 13 text rows: top border at row 10
  ok.Keys("Escape");
  ASSERT_TRUE(ok.WaitForEnd());
  EXPECT_EQ(ok.ExitCode(), "0");
}

}  // namespace
}  // namespace korv
