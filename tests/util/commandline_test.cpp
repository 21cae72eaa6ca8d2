/*
 * Checks how ParseCommandLine turns argument words into a command, a group mask, options, extra
 * words and a day count, and the text it returns when it refuses them. Parse wraps each call, so a
 * case reads the result and the filled CommandLine together. The last test shows the release
 * notice and then the about box over a scripted screen. It checks what each box showed and that
 * both leave the screen as it was.
 */
#include "util/commandline.h"

#include <gtest/gtest.h>

namespace korv::util {
namespace {

struct Parsed {
  ParseResult result;
  CommandLine cl;
};

// Each call fills a fresh CommandLine, so no field carries over from an earlier parse.
Parsed Parse(std::vector<std::string> args) {
  Parsed p;
  p.result = ParseCommandLine(args, p.cl);
  return p;
}

// With no group letters, all 26 groups are selected (0x03FFFFFF, bits 0 to 25). Letters set bits
// from A at bit 0, so "ac" is 0b101 and "Z" is 1 << 25. Command words and options match in any
// case, after either - or /.
TEST(CommandLine, CommandsAndGroups) {
  struct Case {
    std::vector<std::string> args;
    Command command;
    uint32_t groups;
  } cases[] = {
      {{}, kMenu, 0x03FFFFFF},
      {{"LINK"}, kLink, 0x03FFFFFF},
      {{"link", "ac"}, kLink, 0b101},
      {{"Purge", "-noslice", "Z"}, kPurge, 1u << 25},
      {{"-NOSORT", "database"}, kDatabase, 0x03FFFFFF},
      {{"renumjam", "/NoKill"}, kRenumJam, 0x03FFFFFF},
      {{"INDEX"}, kIndex, 0x03FFFFFF},
      {{"RENUM", "B"}, kRenum, 0b10},
      {{"import", "NETMAIL", "2:280/1"}, kImport, 0x03FFFFFF},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_TRUE(p.result.ok) << p.result.printed;
    EXPECT_EQ(p.cl.command, c.command);
    EXPECT_EQ(p.cl.groupMask, c.groups);
  }
  Parsed p = Parse({"purge", "-noslice", "-NOSORT", "-nokill"});
  EXPECT_TRUE(p.cl.noSlice && p.cl.noSort && p.cl.noKill);
  // The words after IMPORT are kept in words[] in upper case, as "netmail" coming back as
  // "NETMAIL" shows.
  p = Parse({"IMPORT", "netmail", "2:280/1"});
  EXPECT_EQ(p.cl.words[1], "NETMAIL");
  EXPECT_EQ(p.cl.words[2], "2:280/1");
}

TEST(CommandLine, ShrinkDays) {
  Parsed p = Parse({"SHRINKLOG", "14"});
  EXPECT_EQ(p.cl.command, kShrinkLog);
  EXPECT_EQ(p.cl.daysToKeep, 14);
  p = Parse({"shrinksta", "0"});
  EXPECT_EQ(p.cl.command, kShrinkSta);
  EXPECT_EQ(p.cl.daysToKeep, 0);
  // The day count must be a number from 0 to 255: 256 and 300 are refused, and so are a missing
  // count and "x".
  for (std::vector<std::string> bad : {std::vector<std::string>{"SHRINKLOG"}, {"SHRINKLOG", "x"},
                                       {"SHRINKLOG", "256"}, {"SHRINKSTA", "300"}, {"SHRINKLOG", "-1"}}) {
    p = Parse(bad);
    EXPECT_FALSE(p.result.ok);
    // "-1" is an option, so it fails as one; every other form is no number of days.
    if (bad.size() > 1 && bad[1] == "-1") EXPECT_EQ(p.result.printed, "\xFE Invalid option: -1\n");
    else EXPECT_EQ(p.result.printed, "\xFE Invalid number of history days to keep\n") << bad.size();
  }
}

// "a-c" fails on the '-', so group letters take no range. A second command word gives the usage
// text. A fourth word is refused by name. IMPORT alone or with "?" prints its own help.
TEST(CommandLine, Errors) {
  struct Case {
    std::vector<std::string> args;
    std::string startsWith;
  } cases[] = {
      {{"LINK", "a-c"}, "\xFE Invalid group specifier: -\n"},
      {{"LINK", "PURGE"}, "Usage: KRVUTIL <command>"},
      {{"FOO"}, "Usage: KRVUTIL <command>"},
      {{"a", "b", "c", "Fourth"}, "\xFE Invalid argument: Fourth\n"},
      {{"LINK", "-fast"}, "\xFE Invalid option: -fast\n"},
      {{"IMPORT"}, " \xFE IMPORT - Imports messages"},
      {{"IMPORT", "?"}, " \xFE IMPORT - Imports messages"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.result.ok);
    EXPECT_EQ(p.result.printed.substr(0, c.startsWith.size()), c.startsWith) << c.args[0];
  }
  // The usage text also lists the options, the -NOSLICE line among them.
  Parsed usage = Parse({"FOO"});
  EXPECT_NE(usage.result.printed.find("\nUse -NOSLICE to disable the time slicing support\n"), std::string::npos);
}

}  // namespace
}  // namespace korv::util

#include "shell/notices.h"
#include "ui/backend_scripted.h"
#include "ui/screen.h"

namespace korv::util {
namespace {

TEST(Notices, ReleaseNoticeAndAboutBoxWaitForAKey) {
  auto backend = std::make_unique<ScriptedBackend>();
  ScriptedBackend* screen = backend.get();
  ScreenUseBackend(std::move(backend));
  ScreenOpen("Korvane Util", "0.92 gamma");
  CellGrid before = ScreenGrid();
  // One key for each box; the test's name and the two pushes show that each box waits for a key
  // before going.
  screen->Push({KeyPress{0, 'x'}, KeyPress{0, 'y'}});
  ReleaseNoticeShow();
  // Seen(n) is the grid as the nth box showed it, so each box can be read after it has gone.
  const CellGrid& notice = screen->Seen(1);
  EXPECT_EQ(notice.Text(12, 8, 18), "Korvane 0.92 gamma");  // 25 rows: the box starts at row 7
  EXPECT_EQ(notice.Text(12, 13, 47), "detailed report of any problems to the authors.");
  EXPECT_EQ(notice.Text(1, 25, 29), " Press any key to continue...");
  AboutBoxShow("Korvane Util");
  EXPECT_EQ(screen->Seen(2).Text(23, 10, 31), "Compiled at 14/10/1996 10:14:00");
  EXPECT_TRUE(ScreenGrid() == before);  // both boxes are gone again
  ScreenClose();
}

}  // namespace
}  // namespace korv::util
