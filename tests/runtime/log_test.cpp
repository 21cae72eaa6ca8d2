/*
 * Tests the log: CRLF lines appended to a file in a temp directory, the same lines shown through a
 * window callback, and batches held back until the outermost one ends. It also covers a silent
 * skip when the file cannot be opened, the wording of DOS errors, fatal exits, and the memory
 * guard and block copy that report through the log. Tests call LogClose before reading the file,
 * since a close writes what is pending. TearDown closes the log and removes the window so neither
 * carries into the next test.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <regex>
#include <vector>

#include "platform/memory.h"
#include "platform/notice.h"
#include "core/failure.h"
#include "runtime/memguard.h"
#include "runtime/multitasker.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { LogSetFileName(t / "KORVANE.LOG"); }
  void TearDown() override {
    LogClose();
    LogSetWindow(nullptr);
  }
  TempDir t;
};

// Outlives each test, so every test that installs CollectWindow clears it first.
std::vector<std::string> g_window;
void CollectWindow(std::string_view text) { g_window.emplace_back(text); }

TEST_F(LogTest, LinesAppendedWithCrLfAndShownInTheWindow) {
  t.Write("KORVANE.LOG", "gateway line\r\n");
  g_window.clear();
  LogSetWindow(CollectWindow);
  // An empty indented line adds only a bare CRLF to the file and never reaches the window.
  // LogTimed puts HH:MM:SS in front, LogIndented puts nine blanks in front, and the 300-character
  // line is cut to 255.
  LogIndented("");
  LogTimed("Starting KrvUtil v0.92 gamma");
  LogIndented("continued");
  LogLine(std::string(300, 'x'));
  LogClose();
  std::string log = t.Read("KORVANE.LOG");
  std::regex expected(
      "gateway line\r\n\r\n[0-2][0-9]:[0-5][0-9]:[0-5][0-9] Starting KrvUtil v0\\.92 gamma\r\n"
      "         continued\r\nx{255}\r\n");
  EXPECT_TRUE(std::regex_match(log, expected)) << log;
  // The three entries are the timed line, the indented line and the cut line.
  ASSERT_EQ(g_window.size(), 3u);  // the empty line never reaches the window
  EXPECT_EQ(g_window[1], "         continued");
}

// A batch's lines reach the file together when the outermost batch ends, after the gateway's
// lines appended meanwhile and never inside one; a close writes what is pending.
// A notice of the host layer reaches the log and the log window, not standard error under the
// screen.
TEST_F(LogTest, HostNoticesGoToTheLog) {
  g_window.clear();
  LogSetWindow(CollectWindow);
  HostNotice("File locking is not supported here; going on without locks");
  LogClose();
  EXPECT_NE(t.Read("KORVANE.LOG").find("File locking is not supported here"), std::string::npos);
  ASSERT_EQ(g_window.size(), 1u);
  EXPECT_NE(g_window[0].find("File locking is not supported here"), std::string::npos);
}

// The inner batch nests in the outer one, and nothing is written until the outer one ends.
TEST_F(LogTest, ABatchGoesToTheFileInOneBlock) {
  t.Write("KORVANE.LOG", "");
  {
    LogBatch outer;
    LogIndented("one");
    {
      LogBatch inner;
      LogIndented("two");
    }
    EXPECT_EQ(t.Read("KORVANE.LOG"), "");
    // A second writer with its own descriptor, whose line must land before the batch's lines.
    int gateway = open((t / "KORVANE.LOG").c_str(), O_WRONLY | O_APPEND);
    (void)!write(gateway, "gateway\r\n", 9);
    close(gateway);
  }
  EXPECT_EQ(t.Read("KORVANE.LOG"), "gateway\r\n         one\r\n         two\r\n");
  // Left open on purpose: LogClose has to write its pending line.
  LogBatch open;
  LogIndented("three");
  LogClose();
  EXPECT_EQ(t.Read("KORVANE.LOG"), "gateway\r\n         one\r\n         two\r\n         three\r\n");
}

// With a missing directory LogDescriptor stays -1 and the line is dropped; a name in an existing
// directory creates the file on the first write.
TEST_F(LogTest, MissingLogCreatedUnwritableLogSilent) {
  LogSetFileName(t / "logs/NEW.LOG");  // the directory does not exist: nothing is written
  LogTimed("dropped");
  EXPECT_EQ(LogDescriptor(), -1);
  LogSetFileName(t / "NEW.LOG");
  LogTimed("kept");
  EXPECT_TRUE(t.Exists("NEW.LOG"));
}

// ReportDosError ends the message with " (dos=N:text)": a text for codes 2, 3 and 5, none for 32.
TEST_F(LogTest, DosErrorsInOneWording) {
  struct Case {
    uint8_t code;
    const char* suffix;
  } cases[] = {{2, ":File not found"}, {3, ":Path not found"}, {5, ":Access denied"}, {32, ""}};
  for (const Case& c : cases) ReportDosError(c.code, "Cannot open X");
  LogClose();
  std::string log = t.Read("KORVANE.LOG");
  for (const Case& c : cases)
    EXPECT_NE(log.find(" Cannot open X (dos=" + std::to_string(c.code) + c.suffix + ")\r\n"), std::string::npos);
}

// Codes 4 and 101 end the program with exit code 2, as FatalExit does; EXPECT_EXIT runs each in a
// child process.
TEST(FatalCodes, EndTheProgramWithExitCodeTwo) {
  EXPECT_EXIT(ReportDosError(4, "x"), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(ReportDosError(101, "x"), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(FatalExit("Fatal: gone"), ::testing::ExitedWithCode(2), "");
}

// With free memory overridden, 9999 fails even for a minimum of 1 and leaves size as it was. 15000
// free yields 5000, so 10000 is held back, and a minimum of 6000 then fails. Without the override
// the maximum 65000 is granted. The failures log the warning checked at the end.
TEST_F(LogTest, MemoryGuard) {
  uint32_t size = 77;
  SetFreeMemoryOverride(9999);
  EXPECT_FALSE(CalcMaxAllowedMem(size, 1, 100));
  EXPECT_EQ(size, 77u);
  SetFreeMemoryOverride(10000 + 5000);
  EXPECT_TRUE(CalcMaxAllowedMem(size, 4000, 65000));
  EXPECT_EQ(size, 5000u);
  EXPECT_FALSE(CalcMaxAllowedMem(size, 6000, 65000));
  SetFreeMemoryOverride(std::nullopt);
  EXPECT_TRUE(CalcMaxAllowedMem(size, 1, 65000));
  EXPECT_EQ(size, 65000u);
  LogClose();
  EXPECT_NE(t.Read("KORVANE.LOG").find("WARNING: Free memory below critical limit in CalcMaxAllowedMem !!"),
            std::string::npos);
}

TEST_F(LogTest, CopyFileBlocksInChunksAndFailsOnAShortSource) {
  std::string data;
  for (int i = 0; i < 200000; ++i) data += char('a' + i % 26);
  t.Write("SRC", data);
  int src = open((t / "SRC").c_str(), O_RDONLY);
  int dst = open((t / "DST").c_str(), O_RDWR | O_CREAT, 0644);
  // Copies 150000 bytes starting at source offset 1000, and the result must equal that slice.
  ASSERT_TRUE(CopyFileBlocks(src, dst, 1000, 150000));
  EXPECT_EQ(t.Read("DST"), data.substr(1000, 150000));
  // The source ends before the count: false, not an endless loop.
  EXPECT_FALSE(CopyFileBlocks(src, dst, 190000, 20000));
  close(src);
  close(dst);
  LogClose();
  EXPECT_NE(t.Read("KORVANE.LOG").find("Fatal error copying file blocks (dos=100)"), std::string::npos);
}

// Only detection is checked: kind 0, an empty name, and GiveUpTimeSlice returning.
TEST(Multitasker, NoneOnThisHost) {
  DetectMultitasker();
  EXPECT_EQ(MultitaskerKind(), 0);
  EXPECT_EQ(MultitaskerName(), "");
  GiveUpTimeSlice();
}

}  // namespace
}  // namespace korv
