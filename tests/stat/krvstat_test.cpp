/*
 * Runs KrvStat end to end in a temporary current directory. Each test writes a statistics file,
 * calls KrvStat with an argument list, and compares the captured standard output and the
 * GRAPHn.TXT reports with exact text. The cases cover the u, v, a and b line kinds, area naming
 * and sorting, the day filter, 64-bit and saturating totals, malformed, empty and headerless
 * input, and standard input. They also cover command-line errors, refusing to write over the
 * statistics or through planted links, a locked work file, and failing file calls. Graph reads
 * whatever the most recent run left on disk, so it must follow that Run.
 */
#include "stat/krvstat.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/clock.h"
#include "stat/totals.h"
#include "platform/filelock.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"

namespace korv::stat {
namespace {

using test::StdoutCapture;
using test::TempDir;

class KrvStatTest : public ::testing::Test {
 protected:
  // Entering the directory makes KrvStat's relative names (the .sta file, GRAPHn.TXT, KRVSTAT.$$$)
  // resolve inside it. TempDir's destructor changes back before it removes the directory.
  void SetUp() override { t.Enter(); }
  // Runs krvstat; returns its exit code and keeps what it printed.
  int Run(std::vector<std::string> args) {
    StdoutCapture out;
    int rc = KrvStat(args);
    // Text flushes stdout and restores descriptor 1 before it reads. Output KrvStat left buffered
    // is therefore included.
    printed = out.Text();
    return rc;
  }
  // A report without its "Generated on" line, whose time changes.
  std::string Graph(int n) {
    std::string text = t.Read("GRAPH" + std::to_string(n) + ".TXT");
    // The pattern stops at the first '\r', so on a CRLF report it removes the whole line and its
    // terminator. Everything else in the report is compared byte for byte.
    return std::regex_replace(text, std::regex("Generated on: [^\r]*\r\n"), "");
  }
  TempDir t;
  std::string printed;
};

// Every run prints this first. CommandLine checks each case's output against this prefix plus the
// expected message.
const std::string kHeader = "Korvane Statistics File Processor v1.21\n\n";

// Today's header line, so that -D sees the sample as recent.
std::string TodayHeader() {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Weekday indexes the table from Sunday as 0. Month counts from 1, hence the -1 below.
  LocalTime now = LocalNow();
  char buf[80];
  snprintf(buf, sizeof buf, "Statistics report of toss on %s %02d %s %04d 10:00:00", days[now.weekday], now.day,
           months[now.month - 1], now.year);
  return buf;
}

const std::string kSample =
    "Statistics report of toss on Mon 02 Jan 2023 10:00:00\r\n"
    "u 2048 1024 0 0 0 0 0 0 uplink sent via modem\r\n"
    "v 10 20 0 0 0 0 1 1 uplink \r\n"
    "u 0 0 0 0 0 0 0 0 quiet \r\n"
    "a 5000 FIDO.AREA\r\n"
    "Statistics report of toss on Tue 03 Jan 2023 11:00:00\r\n"
    "b 2 300 FIDO.TWO fido.two\r\n"
    "b 1 100 FIDO.AREA\r\n"
    "x ignored line\r\n";

TEST_F(KrvStatTest, ReportsByteForByte) {
  t.Write("KORVANE.STA", kSample);
  // One argument per graph number 1 to 8. The "Creating" lines follow the order of the arguments.
  ASSERT_EQ(Run({"korvane.sta", "1", "2", "3", "4", "5", "6", "7", "8"}), 0);
  EXPECT_EQ(printed, kHeader + "Reading statistics file...\nCreating GRAPH1.TXT\nCreating GRAPH2.TXT\n"
                               "Creating GRAPH3.TXT\nCreating GRAPH4.TXT\nCreating GRAPH5.TXT\n"
                               "Creating GRAPH6.TXT\nCreating GRAPH7.TXT\nCreating GRAPH8.TXT\n");
  // The footer is the same on every report. It takes the first and last sample from the two header
  // lines.
  const std::string footer =
      "\r\n\r\nFirst sample: Mon 02 Jan 2023 10:00:00\r\nLast sample : Tue 03 Jan 2023 11:00:00\r\nKrvStat v1.21\r\n";
  // A rule of 77 dashes frames the table above and below its rows.
  const std::string rule(77, '-');
  // Graph 1 is in kilobytes: 2048 / 1024 = 2 in To and 1024 / 1024 = 1 in From for uplink. The v
  // line's small byte counts do not move the whole kilobytes.
  EXPECT_EQ(Graph(1), "Summary of messages flow in kilobytes\r\n\r\nTo            From          System\r\n" + rule +
                          "\r\n2             1             uplink\r\n0             0             quiet\r\n" + rule +
                          "\r\n" + footer);
  EXPECT_EQ(Graph(5), "Summary of flow in number of messages\r\n\r\nTo            From          System\r\n" + rule +
                          "\r\n11            21            uplink\r\n0             0             quiet\r\n" + rule +
                          "\r\n" + footer);
  // The largest system gets a bar 50 characters wide. A system with zero flow gets an empty bar.
  const std::string bar50(50, '\xB1'), bar25(25, '\xB1');
  EXPECT_EQ(Graph(2), "Graph showing flow from this system to each system\r\n\r\nuplink (2k)               " + bar50 +
                          "\r\nquiet (0k)                \r\n" + footer);
  EXPECT_EQ(Graph(3), "Graph showing flow from each system to this system\r\n\r\nuplink (1k)               " + bar50 +
                          "\r\nquiet (0k)                \r\n" + footer);
  EXPECT_EQ(Graph(7), "Graph showing number of messages received from each system\r\n\r\nuplink (21)               " +
                          bar50 + "\r\nquiet (0)                 \r\n" + footer);
  EXPECT_EQ(Graph(4), "Flow in bytes for each of the 2 areas\r\n\r\n      5100  94.4%  FIDO.AREA\r\n"
                      "       300   5.6%  FIDO.TWO\r\n\r\nTotal flow is 5400 bytes / 5 Kb / 0 Mb\r\n" + footer);
  EXPECT_EQ(Graph(8), "Flow in message count for each of the 2 areas\r\n\r\n      1  33.3%  FIDO.AREA\r\n"
                      "      2  66.7%  FIDO.TWO\r\n\r\nTotal is 3 messages\r\n" + footer);
  // A successful run leaves no work file behind.
  EXPECT_FALSE(t.Exists("KRVSTAT.$$$"));
}

TEST_F(KrvStatTest, AreaNamingSortingAndDays) {
  // Some lines come before any header, then a header dated today is followed by one more line.
  // This lets the -D test separate the undated lines from today's lines.
  t.Write("K.STA", "a 10 FIDO.AREA\r\nb 3 30 FIDO.AREA fido.area\r\nb 9 5 FIDO.BIG\r\n" + TodayHeader() +
                       "\r\nb 1 70 FIDO.NEW fido.new\r\n");
  // -a sorts by value, largest first. Worked: 9 + 3 + 1 + 0 = 13 messages, and 9 / 13 = 69.2%. The
  // two FIDO.AREA rows are different keys: one from the two-name b line, one from the a line.
  ASSERT_EQ(Run({"K.STA", "-a", "8"}), 0);
  // The FTN name of a two-name line is keyed as it stands: another area than the padded one.
  EXPECT_NE(Graph(8).find("4 areas\r\n\r\n      9  69.2%  FIDO.BIG\r\n      3  23.1%  FIDO.AREA\r\n"
                          "      1   7.7%  FIDO.NEW\r\n      0   0.0%  FIDO.AREA\r\n"),
            std::string::npos)
      << Graph(8);
  // Options may come before the path. Without -a the rows keep the order in which areas first
  // appeared. Worked: 10 + 30 + 5 + 70 = 115, and 10 / 115 = 8.7%.
  ASSERT_EQ(Run({"-N", "K.STA", "4"}), 0);
  EXPECT_NE(Graph(4).find("4 areas\r\n\r\n        10   8.7%  FIDO.AREA\r\n        30  26.1%  fido.area\r\n"
                          "         5   4.3%  FIDO.BIG\r\n        70  60.9%  fido.new\r\n"),
            std::string::npos)
      << Graph(4);
  // -D1: lines before the first header count, then only today's samples.
  ASSERT_EQ(Run({"K.STA", "/d1", "4"}), 0);
  // The slash form and a lower-case letter are both accepted for the D option.
  EXPECT_NE(printed.find("Generating report over the last 1 days\n"), std::string::npos);
  // The OLD line follows a header older than today, so -D1 drops it. Only NEW remains, at 100%.
  t.Write("OLD.STA", "Statistics report of toss on Mon 02 Jan 2023 10:00:00\r\na 10 OLD\r\n" + TodayHeader() + "\r\na 20 NEW\r\n");
  ASSERT_EQ(Run({"OLD.STA", "-D1", "4"}), 0);
  EXPECT_NE(Graph(4).find("1 areas\r\n\r\n        20 100.0%  NEW\r\n"), std::string::npos) << Graph(4);
}

TEST_F(KrvStatTest, TotalsBeyondThirtyTwoBits) {
  // Both the first and the third field of the u line add to To: 8000000000 / 1024 = 7812500, well
  // past 32 bits. The area gets 2 × 3000000000 = 6000000000 bytes, which is 5859375 Kb and 5722
  // Mb.
  t.Write("K.STA", "u 4000000000 0 4000000000 0 0 0 0 0 big \r\na 3000000000 A\r\na 3000000000 A\r\n");
  ASSERT_EQ(Run({"K.STA", "1", "4"}), 0);
  EXPECT_NE(Graph(1).find("\r\n7812500       0             big\r\n"), std::string::npos) << Graph(1);
  EXPECT_NE(Graph(4).find("6000000000 100.0%  A\r\n\r\nTotal flow is 6000000000 bytes / 5859375 Kb / 5722 Mb"),
            std::string::npos)
      << Graph(4);
}

TEST_F(KrvStatTest, EmptyAndHeaderlessFiles) {
  // LF-only and CR-only line ends are mixed in. The file has no header at all, so the footer's
  // sample lines stay empty.
  t.Write("K.STA", "a 10 X\nb 1 2 Y\rv 1 1 1 1 1 1 1 1 noblank\n");
  ASSERT_EQ(Run({"K.STA", "4", "8", "5"}), 0);
  EXPECT_NE(Graph(4).find("First sample: \r\nLast sample : \r\n"), std::string::npos);
  EXPECT_NE(Graph(5).find("4             4             \r\n"), std::string::npos) << Graph(5);  // the name reads empty
  // An empty file still produces reports, with zero areas and zero totals.
  t.Write("E.STA", "");
  ASSERT_EQ(Run({"E.STA", "8", "3"}), 0);
  EXPECT_NE(Graph(8).find("Flow in message count for each of the 0 areas\r\n\r\n\r\nTotal is 0 messages\r\n"),
            std::string::npos);
}

TEST_F(KrvStatTest, BadInputIsSkipped) {
  // The input holds an oversized number, a 400-character line, truncated u, v and b lines, and
  // binary bytes. The length 13 is passed explicitly because the literal holds a NUL. Only the
  // final well-formed line may reach the report.
  std::string junk = "a 99999999999999999999999 HUGE\r\n" + std::string(400, 'z') + "\r\nu\r\nv 1\r\nb\r\n";
  junk += std::string("\x00\xFF\x01 garbage\r\n", 13) + "a 12 GOOD\r\n";
  t.Write("K.STA", junk);
  ASSERT_EQ(Run({"K.STA", "4"}), 0);
  EXPECT_NE(Graph(4).find("        12"), std::string::npos) << Graph(4);
  EXPECT_NE(Graph(4).find("GOOD"), std::string::npos);
}

TEST_F(KrvStatTest, TooManyAreasSaidOnceAndDropped) {
  std::string lines;
  // Five more distinct areas than the limit. The excess is reported once and the report counts
  // only the limit.
  for (size_t i = 0; i < kMaxAreas + 5; ++i) lines += "a 1 AREA" + std::to_string(i) + "\r\n";
  t.Write("K.STA", lines);
  ASSERT_EQ(Run({"K.STA", "4"}), 0);
  size_t at = printed.find("Too many areas! Maximum is 16380\n");
  ASSERT_NE(at, std::string::npos);
  // Searching again from just past the first match proves the message is not repeated for each
  // dropped area.
  EXPECT_EQ(printed.find("Too many areas!", at + 1), std::string::npos);
  EXPECT_NE(Graph(4).find("Flow in bytes for each of the 16380 areas"), std::string::npos);
}

TEST_F(KrvStatTest, StandardInputWhenNoPathIsGiven) {
  t.Write("K.STA", "a 7 PIPED\r\n");
  // Descriptor 0 is pointed at the file while Run gets no path. It is restored before any
  // assertion, so a failure cannot leave later tests reading the file.
  int saved = dup(0);
  int fd = open((t / "K.STA").c_str(), O_RDONLY);
  dup2(fd, 0);
  int rc = Run({"4"});
  dup2(saved, 0);
  close(fd);
  close(saved);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(Graph(4).find("PIPED"), std::string::npos);
}

// A link planted in place of any work file is removed, never written through: the file it points
// at stays as it was, and the run writes its own files.
TEST_F(KrvStatTest, PlantedLinksAreNeverWrittenThrough) {
  t.Write("KORVANE.STA", kSample);
  t.Write("decoy", "precious");
  for (const char* work : {"KRVSTAT.$$$", "GRAPH1.TXT.$$$", "page.html.$$$", "figures.json.$$$"})
    std::filesystem::create_symlink(t / "decoy", t / work);
  ASSERT_EQ(Run({"-H", "page.html", "-J", "figures.json", "KORVANE.STA", "1"}), 0) << printed;
  EXPECT_EQ(t.Read("decoy"), "precious");
  EXPECT_NE(Graph(1).find("Summary of messages flow"), std::string::npos);
  EXPECT_NE(t.Read("page.html").find("<html"), std::string::npos);
  for (const char* work : {"KRVSTAT.$$$", "GRAPH1.TXT.$$$", "page.html.$$$", "figures.json.$$$"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(t / work))) << work;
}

// No output or work file of a run may be the statistics it reads, by any name or as standard
// input: the run stops with exit code 2, naming the file, and the statistics stay whole.
TEST_F(KrvStatTest, NothingIsWrittenOverTheStatistics) {
  struct Case {
    const char* sta;            // the statistics file; empty: standard input
    const char* link;           // a name made a link to it; empty: none
    bool hard;                  // a hard link rather than a symbolic one
    std::vector<std::string> args;
    const char* clash;
  };
  // The cases, in order: the statistics file is the -H page's work file; standard input is
  // KORVANE.STA and -H names it; GRAPH1.TXT is a symbolic link to it; KRVSTAT.$$$ is a hard link
  // to it; and out.json is a hard link to the file given as standard input.
  const Case cases[] = {
      {"STATS.$$$", "", false, {"-H", "STATS", "STATS.$$$", "1"}, "STATS.$$$"},  // the page's work file
      {"", "", false, {"-H", "KORVANE.STA", "1"}, "KORVANE.STA"},
      {"KORVANE.STA", "GRAPH1.TXT", false, {"KORVANE.STA", "1"}, "GRAPH1.TXT"},
      {"KORVANE.STA", "KRVSTAT.$$$", true, {"KORVANE.STA", "2"}, "KRVSTAT.$$$"},
      {"", "out.json", true, {"-J", "out.json", "2"}, "out.json"},
  };
  for (const Case& c : cases) {
    // The directory is emptied between cases so that one case's links and outputs cannot decide
    // the next.
    for (const auto& e : std::filesystem::directory_iterator(t.path())) std::filesystem::remove(e.path());
    // A case that reads standard input still needs the data on disk under some name.
    const std::string sta = *c.sta ? c.sta : "KORVANE.STA";
    t.Write(sta, kSample);
    if (*c.link && c.hard) std::filesystem::create_hard_link(t / sta, t / c.link);
    else if (*c.link) std::filesystem::create_symlink(t / sta, t / c.link);
    // The descriptor is opened in every case but becomes standard input only when c.sta is empty.
    int saved = dup(0), fd = open((t / sta).c_str(), O_RDONLY);
    if (!*c.sta) dup2(fd, 0);
    const int rc = Run(c.args);
    dup2(saved, 0);
    close(fd);
    close(saved);
    EXPECT_EQ(rc, 2) << c.clash;
    EXPECT_NE(printed.find(std::string("Will not write ") + c.clash + " over the .sta file"), std::string::npos) << printed;
    // The statistics must read back unchanged, byte for byte, after the refused run.
    EXPECT_EQ(t.Read(sta), kSample) << c.clash;
  }
}

// 29 February and 1 March are two days of the charts and the JSON figures, not one.
TEST_F(KrvStatTest, ALeapDayIsADayOfItsOwn) {
  // Two samples fall on consecutive days across the end of February in a leap year. Each must
  // appear as its own day.
  t.Write("KORVANE.STA",
          "Statistics report of toss on Thu 29 Feb 2024 10:00:00\r\nu 1024 0 0 0 0 0 0 0 up \r\n"
          "Statistics report of toss on Fri 01 Mar 2024 10:00:00\r\nu 2048 0 0 0 0 0 0 0 up \r\n");
  ASSERT_EQ(Run({"-J", "days.json", "KORVANE.STA", "1"}), 0) << printed;
  const std::string json = t.Read("days.json");
  const size_t leap = json.find("29 Feb 2024"), march = json.find("01 Mar 2024");
  ASSERT_NE(leap, std::string::npos) << json;
  ASSERT_NE(march, std::string::npos) << json;
  // Both days are present, and the leap day comes first.
  EXPECT_LT(leap, march);
}

TEST_F(KrvStatTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string printed;
  } cases[] = {
      {{"9"}, 0, "Illegal graph: 9\n"},
      {{"0"}, 0, "Illegal graph: 0\n"},
      {{"-"}, 0, "Illegal: -\n"},
      {{"-Nx"}, 0, "N option takes NO parameters\n"},
      {{"-a1"}, 0, "A option takes NO parameters\n"},
      {{"-q"}, 0, "Unknown option: -q\n"},
      {{"-Dx"}, 0, "Cannot interpret number in D option: x\n"},
      {{"-D"}, 0, "Cannot interpret number in D option: \n"},
      {{"-D0"}, 0, "0 is invalid for D option. Minimum is 1 day (today)\n"},
      {{"A.STA", "B.STA"}, 0, "ONE .sta file is enough!\n"},
      {{"/var/nowhere/KORVANE.STA", "1"}, 2, "Cannot open .sta file /var/nowhere/KORVANE.STA (error 3)\n"},
      {{"MISSING.STA"}, 2, "Cannot open .sta file "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.rc) << c.args[0];
    // Only as much output as the expected text is compared. The MISSING.STA case therefore does
    // not pin the error number that follows its message.
    EXPECT_EQ(printed.substr(0, kHeader.size() + c.printed.size()), kHeader + c.printed) << c.args[0];
  }
  // With no arguments at all, the usage text is printed and the run returns 1.
  EXPECT_EQ(Run({}), 1);
  EXPECT_NE(printed.find("Usage: KRVSTAT <options> <.sta path> <graph nr> [<graph nr> [...]]\n"), std::string::npos);
  EXPECT_NE(printed.find("\nExample: KRVSTAT KORVANE.STA 1 7\n"), std::string::npos);
  t.Write("K.STA", "a 1 X\r\n");
  // 264 - 256 = 8, so this writes GRAPH8.TXT.
  EXPECT_EQ(Run({"K.STA", "264"}), 0);  // graph numbers are taken modulo 256
  EXPECT_TRUE(t.Exists("GRAPH8.TXT"));
}

// The work file of a run that is still going is never overwritten; one a dead run left behind
// does not block every later run.
TEST_F(KrvStatTest, TemporaryFileOfARunningRunIsNeverOverwritten) {
  t.Write("KORVANE.STA", "a 1 X\r\n");
  // A lock on the first byte of an existing work file marks a run still in progress. The run must
  // stop with 2 and leave the file's contents alone.
  t.Write("KRVSTAT.$$$", "another run");
  int running = open((t / "KRVSTAT.$$$").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(running));
  EXPECT_EQ(Run({"KORVANE.STA", "4"}), 2);
  EXPECT_NE(printed.find("Cannot create temporary file KRVSTAT.$$$ (error 17)"), std::string::npos) << printed;
  EXPECT_EQ(t.Read("KRVSTAT.$$$"), "another run");
  // Closing the descriptor releases the lock, so the leftover file now belongs to no live run and
  // the next run may take it over.
  close(running);

  printed.clear();
  EXPECT_EQ(Run({"KORVANE.STA", "4"}), 0);  // the run that held it is gone
  EXPECT_NE(Graph(4).find("         1 100.0%  X\r\n"), std::string::npos) << Graph(4);
  EXPECT_FALSE(t.Exists("KRVSTAT.$$$"));
}

TEST_F(KrvStatTest, CountersPastSixtyFourBitsStopAtTheLargestTotal) {
  std::string sta;
  // Ten lines of about 10^18 each sum past the signed 64-bit maximum. Area A and the grand total
  // must stop at 9223372036854775807 rather than wrap.
  for (int i = 0; i < 10; ++i) sta += "a 999999999999999999 A\r\n";
  t.Write("K.STA", sta + "a 999999999999999999 B\r\n");
  ASSERT_EQ(Run({"K.STA", "4"}), 0);
  const std::string g = Graph(4);
  // A wrapped total would print a minus sign. The report contains no '-' anywhere else.
  EXPECT_EQ(g.find('-'), std::string::npos) << g;  // no total wrapped to a negative
  EXPECT_NE(g.find("Total flow is 9223372036854775807 bytes"), std::string::npos) << g;
}

// Each file call failing in turn: every report is the old one or the complete new one, and the
// exit code says whether all were written.
TEST_F(KrvStatTest, AFailedFileCallLeavesOldOrCompleteReports) {
  t.Write("K.STA", kSample);
  const std::vector<int> graphs = {1, 4, 8};
  // Before each faulted run, every graph holds a known old text, and the work file and exit marker
  // are removed.
  auto reset = [&] {
    for (int n : graphs) t.Write("GRAPH" + std::to_string(n) + ".TXT", "old report\r\n");
    for (const char* f : {"KRVSTAT.$$$", "EXIT"}) std::remove((t / f).c_str());
  };
  // The work runs in a child process, so its exit code is passed back through the EXIT file.
  auto run = [&] {
    const int rc = KrvStat({"K.STA", "1", "4", "8"});
    t.Write("EXIT", std::to_string(rc));
  };
  std::vector<std::string> whole;
  // Records the complete reports of the unfaulted run, which each faulted run is compared against.
  auto done = [&] {
    for (int n : graphs) whole.push_back(Graph(n));
  };
  test::FailEachKindAtEveryCall(reset, run, done, [&](int) {
    bool allNew = true;
    for (size_t i = 0; i < graphs.size(); ++i) {
      const std::string now = Graph(graphs[i]);
      ASSERT_TRUE(now == "old report\r\n" || now == whole[i]) << now;
      allNew = allNew && now == whole[i];
    }
    // EXIT is missing when the child ended before writing it. When it is present, exit code 0 must
    // mean exactly that all three reports are new.
    if (t.Exists("EXIT")) {
      EXPECT_EQ(t.Read("EXIT") == "0", allNew);
    }
  });
}

}  // namespace
}  // namespace korv::stat
