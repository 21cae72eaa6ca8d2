// Character set, text files, locks between processes, time and memory figures.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/filelock.h"
#include "platform/memory.h"
#include "platform/textfile.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

TEST(Cp437, ShownAsUnicode) {
  EXPECT_EQ(Cp437ToUtf8("\xFE Cannot"), "\xE2\x96\xA0 Cannot");  // a small square, never U+00FE
  EXPECT_EQ(Cp437ToUnicode(176), U'\u2591');
  EXPECT_EQ(Cp437ToUnicode(177), U'\u2592');
  EXPECT_EQ(Cp437ToUnicode(179), U'\u2502');
  EXPECT_EQ(Cp437ToUnicode(201), U'\u2554');
  EXPECT_EQ(Cp437ToUnicode(16), U'\u25BA');
  EXPECT_EQ(Cp437ToUnicode(25), U'\u2193');
  EXPECT_EQ(Cp437ToUtf8("\a\r\n"), "\a\r\n");  // controls pass unchanged
}

TEST(Cp437, KeyboardCharactersBackToTheCodePage) {
  for (int code = 1; code < 256; ++code) {
    if (code == 32) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(code))), code) << code;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign has no code
}

TEST(TextFile, DosLineRules) {
  std::string longLine(300, 'x');
  std::vector<std::string> lines = SplitTextLines("a\r\nb\rc\n\nd\r\n" + longLine + "\n\x1Aignored\n");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "b");
  EXPECT_EQ(lines[2], "c");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "d");
  EXPECT_EQ(lines[5].size(), 255u);

  TempDir t;
  t.Write("areas.bbs", "one\r\ntwo\rthree");
  TextFileReader r;
  ASSERT_TRUE(r.Open(t / "AREAS.BBS"));
  std::string line;
  std::vector<std::string> read;
  while (r.ReadLine(line)) read.push_back(line);
  EXPECT_EQ(read, (std::vector<std::string>{"one", "two", "three"}));
}

// Runs fn in a child process and returns its exit code.
template <typename Fn>
int InChild(Fn fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileLock, ByteZeroLockExcludesOtherProcessesAndOtherOpens) {
  TempDir t;
  t.Write("AREABASE.TDB", std::string(30, '\0'));
  std::string path = t / "AREABASE.TDB";
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(fd));
  auto tryLock = [&] {
    int other = open(path.c_str(), O_RDWR);
    int got = LockFirstByte(other) ? 1 : 0;
    close(other);
    return got;
  };
  EXPECT_EQ(InChild(tryLock), 0);
  EXPECT_EQ(tryLock(), 0);  // a second open in the same process is refused too
  // Closing some other descriptor of the file does not drop the lock.
  close(open(path.c_str(), O_RDONLY));
  EXPECT_EQ(InChild(tryLock), 0);
  UnlockFirstByte(fd);
  EXPECT_EQ(InChild(tryLock), 1);
  close(fd);
}

TEST(Clock, TicksCountFromLocalMidnight) {
  EXPECT_LE(TicksSinceMidnight(), 1573040u);
  test::EnvVar tz("TZ", "UTC");
  tzset();
  LocalTime lt = LocalFromUnix(951782400);  // 2000-02-29 00:00:00 UTC, a Tuesday
  EXPECT_EQ(lt.year, 2000);
  EXPECT_EQ(lt.month, 2);
  EXPECT_EQ(lt.day, 29);
  EXPECT_EQ(lt.weekday, 2);
}

TEST(Memory, FigureCanBeSetForTests) {
  EXPECT_GT(FreeMemoryBytes(), 0u);
  SetFreeMemoryOverride(12345);
  EXPECT_EQ(FreeMemoryBytes(), 12345u);
  SetFreeMemoryOverride(std::nullopt);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST(Clock, SecondsAsIfUtc) {
  struct Case {
    LocalTime t;
    int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0}, 0},
      {{2000, 2, 29, 12, 0, 0, 0}, 951825600},
      {{2038, 1, 19, 3, 14, 8, 0}, 2147483648},  // past 32 bits
      {{1980, 1, 1, 0, 0, 0, 0}, 315532800},
      {{2100, 3, 1, 0, 0, 0, 0}, 4107542400},    // 2100 is no leap year
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsAsIfUtc(c.t), c.seconds) << c.t.year;
}

}  // namespace
}  // namespace korv
