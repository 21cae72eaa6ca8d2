#include "util/shrink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "core/log.h"
#include "tdb/config.h"
#include "platform/filelock.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "ui/backend_scripted.h"
#include "ui/screen.h"
#include "util/shrink_keep.h"
#include "util/shrink_plan.h"

namespace korv::util {
namespace {

using test::TempDir;

TEST(ShrinkKeep, RecentDays) {
  struct Case {
    const char* line;
    int days, month, day;
    bool dated, recent;
  } cases[] = {
      {"--- Sat 12 Dec 2026", 0, 12, 12, true, true},    // days 0 keeps today
      {"--- Fri 11 Dec 2026", 0, 12, 12, true, false},
      {"--- Fri 30 Oct 2026", 3, 11, 2, true, true},     // 31 - 30 + 2 = 3
      {"--- Fri 30 Oct 2026", 2, 11, 2, true, false},
      {"--- Tue 30 Nov 2026", 2, 12, 2, true, true},     // 30 - 30 + 2 = 2 for a 30-day month
      {"--- Thu 31 Dec 2026", 5, 1, 3, true, true},      // December before January
      {"--- Mon  5 Oct 2026", 255, 12, 12, true, false}, // two months ago: never
      {"--- Sun 13 Dec 2026", 30, 12, 12, true, false},  // a later day never qualifies
      {"--- Sat  9 Dec 2026", 3, 12, 12, true, true},    // a blank in front of the day
      {"12:00:01 no date here", 30, 12, 12, false, false},
      {"Dec 12", 30, 12, 12, false, false},              // a month needs a blank on each side
  };
  for (const Case& c : cases) {
    DateMatch m = KeepTest(c.line, c.days, c.month, c.day);
    EXPECT_EQ(m.dated, c.dated) << c.line;
    EXPECT_EQ(m.recent, c.recent) << c.line << " days " << c.days;
  }
}

const Today kToday{12, 12};

TEST(ShrinkPlan, LogBlocks) {
  ShrinkPlan p = PlanLogShrink("----  Sat 12 Dec 2026\r\n10:00:00 a\r\n", 1, kToday);
  EXPECT_TRUE(p.nothingToDo);
  p = PlanLogShrink("\r\nno dates\r\nat all\r\n", 7, kToday);
  EXPECT_FALSE(p.nothingToDo);
  EXPECT_EQ(p.head, "");
  EXPECT_EQ(p.tailFrom, 20u);  // everything goes

  std::string log = "---- Mon 01 Jun 2026\r\nold line\r\n\r\n";
  for (int i = 1; i <= 12; ++i) log += "   undated " + std::to_string(i) + "\r\n";
  const std::string rest = "  kept as it is\r\n\x1Araw";
  log += "  ---- Sat 12 Dec 2026 today\r\n" + rest;
  p = PlanLogShrink(log, 3, kToday);
  EXPECT_FALSE(p.nothingToDo);
  std::string head;
  for (int i = 1; i <= 10; ++i) head += "undated " + std::to_string(i) + "\r\n";
  EXPECT_EQ(p.head, head);  // the 11th, the 12th and the dated line itself are dropped
  EXPECT_EQ(log.substr(p.tailFrom), rest);
  EXPECT_EQ(p.keepingFrom, "Sat 12 Dec 2026 today");
}

TEST(ShrinkPlan, StatisticsReports) {
  const std::string recent = "Statistics report of toss on Sat 12 Dec 2026 10:00:00\r\na 1 X\r\n";
  ShrinkPlan p = PlanStatisticsShrink(recent, 1, kToday);
  EXPECT_TRUE(p.nothingToDo);
  const std::string old = "Statistics report of toss on Mon 01 Jun 2026 10:00:00\r\na 1 OLD\r\n";
  std::string file = old + "Statistics report of toss on Fri 11 Dec 2026 10:00:00\r\na 2 NEW\r\n";
  p = PlanStatisticsShrink(file, 1, kToday);
  EXPECT_FALSE(p.nothingToDo);
  EXPECT_EQ(p.head, "Statistics report of toss on Fri 11 Dec 2026 10:00:00\r\n");
  EXPECT_EQ(file.substr(p.tailFrom), "a 2 NEW\r\n");
  EXPECT_EQ(p.keepingFrom, "Fri 11 Dec 2026");
}

// Dates around today, so that the real shrink (which takes today from the clock) sees them.
std::string DayLine(int daysAgo) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  LocalTime t = LocalFromUnix(int64_t(time(nullptr)) - int64_t(daysAgo) * 86400);
  char buf[64];
  snprintf(buf, sizeof buf, "---------- Mon %02d %s %d", t.day, months[t.month - 1], t.year);
  return buf;
}

class ShrinkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Enter();
    Config() = Configuration{};
    Config().logFileName = t / "KORVANE.LOG";
    ScreenUseBackend(std::make_unique<ScriptedBackend>());
    ScreenOpen("Korvane Util", "0.92 gamma");
  }
  void TearDown() override {
    ScreenClose();
    LogClose();
  }
  TempDir t;
};

TEST_F(ShrinkFileTest, LogShrunkInPlace) {
  const std::string kept = DayLine(0) + "\r\n12:00:00 today\r\n";
  t.Write("KORVANE.LOG", DayLine(90) + "\r\nancient\r\n\r\n" + kept);
  struct stat before {};
  stat((t / "KORVANE.LOG").c_str(), &before);
  LogSetFileName(t / "KORVANE.LOG");
  ShrinkLog(false, 7);
  std::string log = t.Read("KORVANE.LOG");
  EXPECT_EQ(log.substr(0, kept.size()), kept) << log;
  EXPECT_NE(log.find(" Shrinked the logfile to 7 history days\r\n"), std::string::npos);
  struct stat after {};
  stat((t / "KORVANE.LOG").c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // the gateway's open file is the same file
  EXPECT_FALSE(t.Exists("KRVLOG.$$$"));
  EXPECT_FALSE(t.Exists("KRVLOG.$$S"));

  const std::string unchanged = t.Read("KORVANE.LOG");
  ShrinkLog(false, 7);
  EXPECT_NE(t.Read("KORVANE.LOG").find(" Shrinking the logfile (nothing to do)\r\n"), std::string::npos);
  EXPECT_EQ(t.Read("KORVANE.LOG").substr(0, unchanged.size()), unchanged);
}

// The gateway appends under the file's byte-0 lock: the rewrite waits for it, so a line appended
// between the last look at the file and the rewrite is never cut away.
TEST_F(ShrinkFileTest, TheRewriteWaitsForTheGatewaysAppend) {
  const std::string kept = DayLine(0) + "\r\n12:00:00 today\r\n";
  t.Write("KORVANE.LOG", DayLine(90) + "\r\nancient\r\n\r\n" + kept);
  LogSetFileName(t / "OTHER.LOG");
  Config().logFileName = t / "KORVANE.LOG";
  int gateway = open((t / "KORVANE.LOG").c_str(), O_WRONLY | O_APPEND);
  ASSERT_TRUE(LockFirstByte(gateway));
  std::atomic<bool> appended = false;
  std::thread append([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string line = "12:00:09 appended while shrinking\r\n";
    (void)!write(gateway, line.data(), line.size());
    appended = true;
    close(gateway);
  });
  ShrinkLog(false, 7);
  EXPECT_TRUE(appended);  // the rewrite waited for the lock
  append.join();
  EXPECT_EQ(t.Read("KORVANE.LOG"), kept + "12:00:09 appended while shrinking\r\n");
}

TEST_F(ShrinkFileTest, StatisticsBesideTheLogAndFailuresLogged) {
  LogSetFileName(t / "KORVANE.LOG");
  ShrinkStatistics(false, 3);  // no statistics file: said in the log, not in a box
  EXPECT_NE(t.Read("KORVANE.LOG").find(" Cannot open statistics file " + t / "KORVANE.STA (error 2)\r\n"),
            std::string::npos)
      << t.Read("KORVANE.LOG");
  std::string header = "Statistics report of toss on " + DayLine(0).substr(11) + " 10:00:00\r\n";
  t.Write("KORVANE.STA", "Statistics report of toss on Mon 01 Jun 2020 10:00:00\r\na 1 OLD\r\n" + header + "a 2 NEW\r\n");
  ShrinkStatistics(false, 3);
  EXPECT_EQ(t.Read("KORVANE.STA"), header + "a 2 NEW\r\n");
}

TEST_F(ShrinkFileTest, KilledShrinkIsFinishedByTheNextOne) {
  LogSetFileName(t / "OTHER.LOG");
  const std::string kept = DayLine(0) + "\r\nkept line\r\n";
  // Killed after the file was truncated: only a line of the gateway's is in it since.
  t.Write("KRVLOG.$$$", kept);
  t.Write("KRVLOG.$$S", "");
  t.Write("KORVANE.LOG", "12:00:05 appended by the gateway\r\n");
  ShrinkLog(false, 7);
  EXPECT_EQ(t.Read("KORVANE.LOG").substr(0, kept.size() + 34), kept + "12:00:05 appended by the gateway\r\n");
  EXPECT_FALSE(t.Exists("KRVLOG.$$$"));

  // Killed after the rewrite was complete: the file stays as it is.
  const std::string whole = t.Read("KORVANE.LOG");
  t.Write("KRVLOG.$$$", kept);
  t.Write("KRVLOG.$$S", "");
  ShrinkLog(false, 7);
  EXPECT_EQ(t.Read("KORVANE.LOG").substr(0, whole.size()), whole);

  // Killed before the file was touched: the work file is dropped and the shrink runs anew.
  t.Write("KRVLOG.$$$", "half written");
  ShrinkLog(false, 7);
  EXPECT_EQ(t.Read("KORVANE.LOG").find("half written"), std::string::npos);
  EXPECT_FALSE(t.Exists("KRVLOG.$$$"));
}

// Each file call failing in turn: the file keeps every line (the old file, the shrunk one, or a
// shrunk one whose work file lets the next run finish it), and the next run ends as a whole one.
TEST_F(ShrinkFileTest, AFailedFileCallLosesNoLine) {
  const std::string old = DayLine(90) + "\r\nancient\r\n\r\n" + DayLine(0) + "\r\n12:00:00 today\r\n";
  struct Case {
    const char* file;
    const char* work;
    void (*shrink)(bool, uint8_t);
    std::string text;
  } cases[] = {
      {"KORVANE.LOG", "KRVLOG.$$$", ShrinkLog, old},
      {"KORVANE.STA", "KRVSTA.$$$", ShrinkStatistics,
       "Statistics report of toss on Mon 01 Jun 2020 10:00:00\r\na 1 OLD\r\nStatistics report of toss on " +
           DayLine(0).substr(11) + " 10:00:00\r\na 2 NEW\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto reset = [&] {
      t.Write(c.file, c.text);
      for (const char* f : {"KRVLOG.$$$", "KRVLOG.$$S", "KRVSTA.$$$", "KRVSTA.$$S"}) std::remove((t / f).c_str());
    };
    auto shrink = [&] {
      LogSetFileName(t / "OTHER.LOG");
      c.shrink(false, 7);
    };
    std::string shrunk;
    auto whole = [&] {
      shrunk = t.Read(c.file);
      ASSERT_NE(shrunk, c.text);
    };
    test::FailEachKindAtEveryCall(reset, shrink, whole, [&](int) {
      const std::string now = t.Read(c.file);
      if (now != c.text && now != shrunk) {
        ASSERT_EQ(t.Read(c.work), shrunk);
      }
      test::RunInChild(shrink);
      ASSERT_EQ(t.Read(c.file), shrunk);
    });
  }
}

}  // namespace
}  // namespace korv::util
