// The text-file imports: AREAS.BBS and the Squish-style configuration, with their duplicate
// checks and bad lines.
#include <gtest/gtest.h>

#include "confedit/area_import.h"
#include "tests/confedit/area_fixture.h"

namespace korv {
namespace {

using namespace confedit;
using test::AreaSystemTest;
using test::RecordingView;

// Groups A and B (bits 0 and 1), given to every imported area here and shown as "AB" in the
// tables.
constexpr GroupSet kAB = 0x3;

class AreasBbsImport : public AreaSystemTest {
 protected:
  // Three Fido users as the only known link targets, user numbers 1 to 3 in this order.
  void SetUp() override {
    AreaSystemTest::SetUp();
    AddFido("2:280/1");
    AddFido("2:280/1.5");
    AddFido("2:281/5");
  }
};

TEST_F(AreasBbsImport, GoldenFileAndSecondRunAddsNothing) {
  // The first line (origin) is skipped. "P" marks pass-through base 0 with the auto-create path, a
  // bare number gives type 2 with that number as path, a plain path gives base 1, "%" base 2 and
  // "!" base 3. A line with no tag creates nothing.
  dir.Write("AREAS.BBS",
            "Origin line ! Sysop\r\n"
            "; comment\r\n"
            "\r\n"
            "P                  PASS.THRU  2:280/1 .5 281/5\r\n"
            "1234               LOCAL.NUM\r\n"
            "/msg/sysop/        SYSOP      2:280/100 2:280/1\r\n"
            "%/sq/tech          TECH       2:280/1.5 1   \r\n"
            "!/jam/humor        HUMOR      2:280/9\r\n"
            "ONLYSPEC\r\n");
  RecordingView view;
  ASSERT_TRUE(ImportAreasBbs(dir / "AREAS.BBS", kAB, view));
  const std::string auto_ = Config().record.Text(cfg::AutoCreatePath);
  // Abbreviated links expand from the previous address: ".5" after 2:280/1 is 2:280/1.5, "281/5"
  // is 2:281/5, and TECH's "1" after 2:280/1.5 is 2:280/1.
  EXPECT_EQ(AreaTable(), "PASS.THRU|PASS.THRU|type 0|base 0|" + auto_ + "|AB|m250 d10|aka 1 sb 1| 2:280/1 2:280/1.5 2:281/5\n"
                         "LOCAL.NUM|LOCAL.NUM|type 2|base 0|1234|AB|m250 d10|aka 1 sb 1|\n"
                         "SYSOP|SYSOP|type 0|base 1|/msg/sysop/|AB|m250 d10|aka 1 sb 1| 2:280/1\n"
                         "TECH|TECH|type 0|base 2|/sq/tech|AB|m250 d10|aka 1 sb 1| 2:280/1.5 2:280/1\n"
                         "HUMOR|HUMOR|type 0|base 3|/jam/humor|AB|m250 d10|aka 1 sb 1|\n");
  const std::vector<std::string> first = {
      "No msgbase:  PASS.THRU", "  Connected 2:280/1", "  Connected 2:280/1.5", "  Connected 2:281/5",
      "No msgbase:  LOCAL.NUM", "*.MSG base:  SYSOP", "  Connected 2:280/1", "Squish base: TECH",
      "  Connected 2:280/1.5", "  Connected 2:280/1", "JAM base:    HUMOR", "!  Node 2:280/9 is not in the UserBase",
      "", "Import done. Scroll the list to see the results; Escape/Enter when done "};
  EXPECT_EQ(view.lines, first) << "AKA 1 (2:280/100) is no unknown node";

  // The second run must leave areas and subscription records unchanged, reporting existing areas
  // and existing links instead of adding them.
  const std::string table = AreaTable();
  const uint32_t subscriptions = SubscrCount();
  RecordingView again;
  ASSERT_TRUE(ImportAreasBbs(dir / "AREAS.BBS", kAB, again));
  EXPECT_EQ(AreaTable(), table);
  EXPECT_EQ(SubscrCount(), subscriptions);
  EXPECT_EQ(again.lines[0], "Exists:      PASS.THRU");
  EXPECT_EQ(again.lines[1], "  Already connected: 2:280/1");
  for (const std::string& line : again.lines)
    EXPECT_TRUE(line.rfind("Exists:", 0) == 0 || line.rfind("  Already", 0) == 0 || line.rfind("!  Node", 0) == 0 ||
                line.empty() || line.rfind("Import done", 0) == 0)
        << line;
}

// Lines from other systems: each bad one is skipped with its file and line named; the rest
// of the file still comes in.
TEST_F(AreasBbsImport, MalformedLinesAreSkippedAndNamed) {
  struct Case {
    std::string line;
    std::string shown;  // the start of the highlighted result line; empty: silently skipped
  } cases[] = {
      {"P " + std::string(70, 'T'), "!Skipping " + (dir / "AREAS.BBS") + "(2): area tag longer than 60"},
      {"P BIN\x01\x02TAG 2:280/1", "!Skipping " + (dir / "AREAS.BBS") + "(3): control character"},
      {"P", ""},
      {"P " + std::string(300, 'X'), "!Line " + (dir / "AREAS.BBS") + "(5) is longer than 255"},
      {std::string("P BAD.NODES zz 2:99999/1 :::/. 2:280/1"), ""},
      {std::string("P TAB\tSEP\t2:280/1"), ""},
      {std::string("P CTRLZ\x1a" "after"), ""},
  };
  // Bad node strings are dropped without a message and the area still imported. Tabs work as
  // separators. The ^Z ends the text there, which is why GOOD.AFTER is never imported.
  std::string text = "origin\n";
  for (const Case& c : cases) text += c.line + "\n";
  text += "P GOOD.AFTER 2:280/1\n";
  dir.Write("AREAS.BBS", text);
  RecordingView view;
  ASSERT_TRUE(ImportAreasBbs(dir / "AREAS.BBS", kAB, view));
  for (const Case& c : cases) {
    if (c.shown.empty()) continue;
    bool found = false;
    for (const std::string& l : view.lines) found = found || l.rfind(c.shown, 0) == 0;
    EXPECT_TRUE(found) << c.shown;
  }
  std::vector<std::string> tags;
  for (uint32_t n = 1; n <= AreaCount(); ++n) {
    AreaRecord a;
    AreaRead(n, a);
    tags.push_back(a.Text(area::FidoName));
  }
  // the cut line keeps its first 255 characters: a 253-character tag is refused
  EXPECT_EQ(tags, (std::vector<std::string>{"BAD.NODES", "TAB", "CTRLZ"})) << "^Z ends the file";
}

// A line whose base is a mail directory, another area's base or no place for a base is skipped
// with both named, whatever the spelling; the lines around it are imported.
TEST_F(AreasBbsImport, BasesThatAreTakenAreRefused) {
  // Each mail directory is enabled (type 1) and given a file so the directory exists on disk.
  ConfigRecord& cfg = Config().record;
  const std::pair<uint32_t, TextField> mail[] = {{cfg::NetmailType, cfg::NetmailPath},
                                                 {cfg::BadmailType, cfg::BadmailPath},
                                                 {cfg::DupemailType, cfg::DupemailPath}};
  const char* dirs[] = {"netmail/", "bad/", "dupe/"};
  for (int i = 0; i < 3; ++i) {
    cfg.SetByte(mail[i].first, 1);
    cfg.SetText(mail[i].second, dir / dirs[i]);
    dir.Write(std::string(dirs[i]) + "1.MSG", "x");
  }
  // Different spellings of the same place: "netmail/." and "bad" without a slash match those
  // directories. The relative "echo/./BASE" matches FIRST's absolute base. GOOD's "echo/" is a
  // *.MSG directory distinct from the JAM base echo/base and is accepted. Only FIRST and GOOD come
  // in.
  dir.Write("AREAS.BBS", "origin\n" + (dir / "netmail/.") + " NETMAIL.TWIN\n" + dir.path() + "/bad BAD.TWIN\n" +
                             (dir / "dupe/") + " DUPE.TWIN\n/ ROOT\n.. PARENT\n" + dir.path() + " SYSDIR\n!" +
                             (dir / "echo/base") + " FIRST\n!echo/./BASE SECOND\n" + (dir / "echo/") + " GOOD\n");
  RecordingView view;
  ASSERT_TRUE(ImportAreasBbs(dir / "AREAS.BBS", kAB, view));
  const std::string place = "!Skipping " + (dir / "AREAS.BBS");
  const std::vector<std::string> expected = {
      place + "(2): NETMAIL.TWIN: its base " + (dir / "netmail/.") + " is also the netmail directory " + (dir / "netmail/"),
      place + "(3): BAD.TWIN: its base " + dir.path() + "/bad is also the bad-mail directory " + (dir / "bad/"),
      place + "(4): DUPE.TWIN: its base " + (dir / "dupe/") + " is also the dupe directory " + (dir / "dupe/"),
      place + "(5): ROOT: its path / is a root directory",
      place + "(6): PARENT: its path .. climbs out of " + dir.path() + " through \"..\"",
      place + "(7): SYSDIR: its path " + dir.path() + " is the system directory " + dir.path(),
      "JAM base:    FIRST",
      place + "(9): SECOND: its base echo/./BASE is also the base of area FIRST (" + (dir / "echo/base") + ")",
      "*.MSG base:  GOOD"};
  EXPECT_EQ(std::vector<std::string>(view.lines.begin(), view.lines.begin() + 9), expected);
  EXPECT_EQ(AreaCount(), 2u);

  // A doubled slash and a relative, differently cased JAM base are caught the same way by the
  // Squish-style import. There the refusals go to messages, and no area is added.
  dir.Write("SQUISH.CFG", "EchoArea TWIN " + (dir / "netmail//") + "\nEchoArea JAMTWIN echo/BASE -J\n");
  RecordingView squish;
  ASSERT_TRUE(ImportSquishConfig(dir / "SQUISH.CFG", kAB, squish));
  ASSERT_EQ(squish.messages.size(), 2u);
  EXPECT_NE(squish.messages[0].find("TWIN: its base " + (dir / "netmail//") + " is also the netmail directory"),
            std::string::npos);
  EXPECT_NE(squish.messages[1].find("JAMTWIN: its base echo/BASE is also the base of area FIRST"), std::string::npos);
  EXPECT_EQ(AreaCount(), 2u);
}

// The links of a bulk import fill a user's empty slots first and then new records, as adding
// them one at a time does, and both sides of every link agree.
TEST_F(AreasBbsImport, LinksFillHolesThenAppendBothSidesAgree) {
  // Three areas each linked to user 1. Disconnecting area 2 leaves an empty second slot in that
  // user's chain.
  AreaRecord a = NewAreaRecord(Config().record);
  a.SetDword(area::Groups, 1);
  for (const char* tag : {"OLD1", "OLD2", "OLD3"}) {
    a.SetText(area::FidoName, tag);
    a.SetWord(area::FirstSubscription, kNilRecord);
    const uint16_t nr = AreaAppend(a);
    ASSERT_EQ(Connect(nr, 1), ChainResult::Done);
  }
  ASSERT_EQ(Disconnect(2, 1), ChainResult::Done);  // a hole in the second slot
  std::string text = "origin\n";
  for (int i = 1; i <= 12; ++i) text += "P NEW" + std::to_string(i) + " 2:280/1\n";
  dir.Write("AREAS.BBS", text);
  RecordingView view;
  ASSERT_TRUE(ImportAreasBbs(dir / "AREAS.BBS", kAB, view));
  UserRecord u;
  UserRead(1, u);
  std::vector<uint16_t> chain;
  ChainIterator it(u);
  for (uint16_t nr; it.Next(nr);) chain.push_back(nr);
  // Area 4 (NEW1) takes the emptied slot ahead of area 3. Areas 5 to 15 follow in order, and each
  // area's own chain names user 1 back.
  EXPECT_EQ(chain, (std::vector<uint16_t>{1, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  for (uint16_t nr : chain) {
    AreaRead(nr, a);
    EXPECT_TRUE(ChainContains(a, 1)) << "area " << nr;
  }
  EXPECT_EQ(SubscrCount(), 15u + 3u) << "one record per area chain; the user's 14 areas fill three records";
}

TEST_F(AreasBbsImport, MissingFileIsNamedWithItsErrorCode) {
  RecordingView view;
  // The message carries the open's error number, 2 for a missing file on this platform. Nothing is
  // imported.
  EXPECT_FALSE(ImportAreasBbs(dir / "NONE.BBS", kAB, view));
  EXPECT_EQ(view.messages, (std::vector<std::string>{"Cannot open file " + (dir / "NONE.BBS") + " (error 2)"}));
  EXPECT_EQ(AreaCount(), 0u);
}

class SquishImport : public AreaSystemTest {
 protected:
  // Two Fido users; 2:280/7 and the extra addresses in the file are unknown.
  void SetUp() override {
    AreaSystemTest::SetUp();
    AddFido("2:280/1");
    AddFido("2:280/2");
  }
};

TEST_F(SquishImport, GoldenFileOptionsAndMessages) {
  // Keywords are matched regardless of case. "-$" gives base 2, "-f" base 1, "-J" base 3 and "-0"
  // base 0. Combined options such as "-$m100d30s5" set the limit and age together, and the link
  // "2" after 2:280/1 expands to 2:280/2.
  dir.Write("SQUISH.CFG",
            "; comment\r\n"
            "NetArea NETMAIL /net -f\r\n"
            "EchoArea SQ /sq -$ -$m100d30s5 2:280/1 2\r\n"
            "echoarea MSG /msg -f -m50 -d7 -p2:280/200 -+1:100/1 -s -x\r\n"
            "EchoArea JAMMED /jam -J -+2:280/200 -P9:9/9 -+8:8/8 2:280/7\r\n"
            "EchoArea PASS /auto -0 -m99999 -dX\r\n"
            "EchoArea NOPATH\r\n"
            "EchoArea BADSQ /b -$q5\r\n"
            "EchoArea SQ /other -f\r\n");
  RecordingView view;
  ASSERT_TRUE(ImportSquishConfig(dir / "SQUISH.CFG", kAB, view));
  // PASS keeps its given path. MSG's "-p2:280/200" sets origin AKA 2 and SEEN-BY 2, and JAMMED's
  // known "-+2:280/200" adds AKA 2 to SEEN-BY. BADSQ is still imported although its line is
  // reported. The unknown "-s" and "-x" are ignored without a message.
  EXPECT_EQ(AreaTable(),
            "SQ|SQ|type 0|base 2|/sq|AB|m100 d30|aka 1 sb 1| 2:280/1 2:280/2\n"
            "MSG|MSG|type 0|base 1|/msg|AB|m50 d7|aka 2 sb 2|\n"
            "JAMMED|JAMMED|type 0|base 3|/jam|AB|m250 d10|aka 1 sb 1,2|\n"
            "PASS|PASS|type 0|base 0|/auto|AB|m250 d10|aka 1 sb 1|\n"
            "BADSQ|BADSQ|type 0|base 2|/b|AB|m250 d10|aka 1 sb 1|\n");
  EXPECT_EQ(view.messages, (std::vector<std::string>{
                               "Unknown extra Seen-By adres 1:100/1 in MSG",
                               "Unknown alternate primary adres 9:9/9 in JAMMED",
                               "Unknown extra Seen-By adres 8:8/8 in JAMMED",
                               "Node [JAMMED] \"2:280/7\" not in UserBase",
                               "Illegal number in maximum message -M99999 in PASS",
                               "Illegal number in maximum days -DX in PASS",
                               "Skipping invalid line 7",
                               "Unable to parse line 8 of Squish Config ",
                               "1 areas already existed and were left as they were",
                           }));
  const std::string table = AreaTable();
  RecordingView again;
  // The second run finds every tag and must leave the table as it was.
  ASSERT_TRUE(ImportSquishConfig(dir / "SQUISH.CFG", kAB, again));
  EXPECT_EQ(AreaTable(), table) << "a second import adds nothing";
}

}  // namespace
}  // namespace korv
