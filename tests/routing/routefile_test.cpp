// Building the tables: the user base's part, the file's absence, schedules, and input that is
// broken in every way a hand-written file or a damaged user base can be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "routing/routefile_words.h"
#include "tests/routing/routing_fixture.h"

namespace korv {
namespace {

using test::RoutingTest;

// Builds from the user base plus one ROUTE-UUCP line. Domains are sorted longest first: the two
// 12-character domains lead the 5-character ones. With the flag true, "example.org" gets a leading
// dot, and ".already.sub" keeps its single dot. The bag supplier and the deleted record add
// nothing, and the Fido user routes via itself.
TEST_F(RoutingTest, UserBaseGivesDomainsLongestFirstAndFidoAddresses) {
  AddUucp("uunet", {"example.org", ".already.sub"}, true);  // 1
  AddUucp("smtp1", {"x.org"}, false, kSmtpInterface);        // 2
  AddUucp("bagger", {"bag.example"}, false, kBagSupplier);   // 3: routes nothing
  AddFido("2:280/2.1");                                      // 4
  UserRecord gone = NewUserRecord(kUucpUser, Config().record);
  gone.SetText(user::UucpName, "gone");
  gone.SetByte(user::Deleted, 1);
  UserAppend(gone);                                          // 5: deleted
  AddUucp("abcde", {"y.org"});                               // 6
  WriteRoute("ROUTE-UUCP SMTP1 z.org\r\n");
  Build();
  std::vector<std::string> expected = {
      "domain .ALREADY.SUB 1", "domain .EXAMPLE.ORG 1", "domain Z.ORG 2", "domain Y.ORG 6", "domain ABCDE 6",
      "domain X.ORG 2",        "domain SMTP1 2",        "domain UUNET 1", "fido 4 2:280/2.1 via 2:280/2.1"};
  // Z.ORG from the file belongs to user 2 (smtp1) and sits among that user's own domains only by
  // length.
  EXPECT_EQ(test::TableLines(true), expected);
  ASSERT_EQ(RouteTables().newsFilters.size(), 1u);
  const NewsFilterEntry& filter = RouteTables().newsFilters[0];
  EXPECT_EQ(filter.pattern, "");
  EXPECT_EQ(filter.mode, kFilterSubtree);
  EXPECT_EQ(filter.line, 0);
  // A clean user base and file log nothing at all.
  EXPECT_TRUE(Lines().empty());
}

// No ROUTE.TDB is written. Building logs one line and still fills the tables from the user base.
TEST_F(RoutingTest, WithoutTheFileOnlyTheUserBaseRoutes) {
  AddFido("2:280/2");
  Build();
  EXPECT_EQ(Lines(), std::vector<std::string>{"Unable to locate ROUTE.TDB"});
  EXPECT_EQ(test::TableLines(true), std::vector<std::string>{"fido 4 2:280/2 via 2:280/2"});
}

TEST_F(RoutingTest, AFileThatCannotBeOpenedIsReported) {
  // A directory where the file should be makes it exist but fail to open, which logs an error with
  // its code rather than "Unable to locate".
  mkdir((sys / "ROUTE.TDB").c_str(), 0755);
  Build();
  EXPECT_EQ(Lines(), std::vector<std::string>{"Error opening ROUTE.TDB (dos=21)"});
}

// Releasing empties the Fido route and domain tables but leaves the FORCEPACK list as it was.
TEST_F(RoutingTest, ReleaseFreesTheNetmailAndDomainTables) {
  AddUucp("uunet");
  AddFido("2:280/2");
  WriteRoute("FORCEPACK 1:1/1\r\n");
  Build();
  ReleaseRoutingTables();
  EXPECT_TRUE(RouteTables().fidoRoutes.empty());
  EXPECT_TRUE(RouteTables().domainRoutes.empty());
  EXPECT_EQ(RouteTables().forcePack.size(), 1u);
}

// An empty text is always active, and a single word serves as both label and day list. Both ends
// of a time range are inclusive, so 17:00 is in and 17:01 out. A start later than the end never
// matches, and a lone time is active from then on. Correct input never sets the bad flag.
TEST(Schedule, DaysAndInclusiveTimes) {
  struct Case {
    const char* text;
    int weekday, hour, minute;
    bool active;
  } cases[] = {
      {"", 3, 12, 0, true},
      {"X ALL", 3, 0, 0, true},
      {"ALL", 3, 23, 59, true},             // one word: the label is the day list too
      {"X MON,TUE 08:00 17:00", 1, 8, 0, true},
      {"X MON,TUE 08:00 17:00", 2, 17, 0, true},
      {"X MON,TUE 08:00 17:00", 2, 17, 1, false},
      {"X MON,TUE 08:00 17:00", 1, 7, 59, false},
      {"X MON,TUE 08:00 17:00", 3, 12, 0, false},
      {"x\tmon 08:00", 1, 9, 0, true},      // tabs, any case
      {"X ALL 22:00 06:00", 0, 23, 0, false},  // across midnight: never
      {"X ALL 22:00 06:00", 0, 3, 0, false},
      {"X SAT 10:00", 6, 10, 0, true},
      {"X SAT 10:00", 6, 9, 59, false},
      {"X ALL 10:00    12:00", 4, 12, 0, true},
  };
  for (const Case& c : cases) {
    LocalTime now = test::FixedNow();
    // The comma operator sets weekday, hour and minute in one statement on the copy of the fixed
    // time.
    now.weekday = c.weekday, now.hour = c.hour, now.minute = c.minute;
    bool bad = false;
    EXPECT_EQ(ScheduleIsActive(c.text, now, bad), c.active) << c.text;
    EXPECT_FALSE(bad) << c.text;
  }
  bool bad = false;
  // A one-digit hour is rejected as not HH:MM, but the call still returns an answer.
  ScheduleIsActive("X ALL 8:00", test::FixedNow(), bad);
  EXPECT_TRUE(bad);
  ScheduleIsActive("X ALL 08.00 2x:00", test::FixedNow(), bad);
  EXPECT_TRUE(bad);
}

// Kind 0 means the word is no usable pattern. Its address is then not checked, although parsing
// may have filled part of it, as "2:280" does. A full address like "2:280/1.5" is kind 4 and
// prints as 2:280/1.
TEST(RoutePatterns, KindsAndTheAddressParser) {
  struct Case {
    const char* word;
    int kind;
    const char* address;
  } cases[] = {
      {"", 0, "0"},          {"2:*", 1, "2:0"},          {"2:280/*", 2, "2:280/0"},
      {"2:280/1.*", 3, "2:280/1"}, {"2:280/1.5", 4, "2:280/1"}, {"280/1", 4, "280/1"},
      {"2:280", 0, "2:280/0"}, {"2:x/1", 0, "2:0"},     {"2:65536/1", 0, "2:0"},
      {"*", 0, "0"},         {":280/1", 0, "0"},
  };
  for (const Case& c : cases) {
    RoutePattern p = ReadRoutePattern(c.word);
    EXPECT_EQ(p.kind, c.kind) << c.word;
    if (p.kind) {
      EXPECT_EQ(FtnAddrToStr(p.address), c.address) << c.word;
    }
  }
}

// Every kind of damage a hand-written file shows, in one file: each line is logged as its
// statement says (or with its line number) and the good lines around them still count.
TEST_F(RoutingTest, EveryMalformedLine) {
  AddFido("2:280/2");
  std::string file;
  file += "FORCEPACK 1:1/1\r\n";
  file += "FORCEPACK 1:1/2" + std::string(300, ' ') + "x\r\n";             // 2: over 255
  file += "BOUNCE a@b \"" + std::string(300, 'r') + "\"\r\n";               // 3: reason cut, quote lost
  // The length 19 is given because the literal holds a NUL byte, where a plain C-string
  // constructor would stop after 14 characters.
  file += std::string("MAP-UUCP \x01\x02\xff \"\x00\x7f\"\r\n", 19);         // 4: binary bytes
  file += "\t\tFORCEPACK\t1:1/3\r\n";                                        // 5: tabs only
  file += "FORCEPACK 1:1/4\rFORCEPACK 1:1/5\r";                              // 6, 7: CR alone
  file += "SAVE a@b /no/such/dir\nSENDFILE x /no/such/file\n";               // 8, 9: LF alone
  file += "SIGNATURE /no/sig 2:280/2\r\n";                                   // 10
  file += "\x1b[2JROUTE-FIDO 2:280/2 1:*\r\n";                               // 11: escape sequence
  file += "SCHEDULE X ALL 00:00 25:99\r\nFORCEPACK 1:1/6\r\n";               // 12, 13
  file += "FORCEPACK 1:1/7";                                                 // 14: no line end
  WriteRoute(file);
  Build();
  const std::string longLine = "BOUNCE a@b \"" + std::string(243, 'r');
  std::vector<std::string> expected = {
      "ROUTE.TDB line 2 is longer than 255 characters; the rest is ignored",
      "ROUTE.TDB line 3 is longer than 255 characters; the rest is ignored",
      "Missing \" at end of bounce reason in the following line:",
      "| " + longLine.substr(0, 246),  // the log keeps 255 characters a line
      "ROUTE.TDB: Don't know how to handle \"  FORCEPACK 1:1/3\"",
      "Cannot access SAVE directory /no/such/dir/ (dos=3:Path not found)",
      "Cannot access SENDFILE: /no/such/file",
      "Cannot open Signature file /no/sig",
      "ROUTE.TDB: Don't know how to handle \"\x1b[2JROUTE-FIDO 2:280/2 1:*\"",
      "ROUTE.TDB line 12: a SCHEDULE time is not written as HH:MM",
  };
  EXPECT_EQ(Lines(), expected);
  std::vector<std::string> entries = {
      "fido 4 2:280/2 via 2:280/2",
      "mapuucp 0 2[\x01\x02\xff|0] 1[" + std::string("\0\x7f", 2) + "|0]",
      "bounce A@B [Ask system administrator for reason]",
      "forcepack 1:1/1", "forcepack 1:1/2", "forcepack 1:1/4", "forcepack 1:1/5", "forcepack 1:1/6",
      "forcepack 1:1/7"};
  EXPECT_EQ(test::TableLines(true), entries);
}

// Stored DOS paths reach the disk through the drive mapping, in any letter case.
TEST_F(RoutingTest, DosPathsAreMapped) {
  // Maps drive C to the fixture's directory. D has no mapping, so its directory cannot be found.
  test::EnvVar drive("KORVANE_DRIVE_C", sys.path());
  sys.Write("save/keep", "");
  sys.Write("files/list.txt", "");
  WriteRoute("SAVE joe@x c:\\save\r\nSENDFILE list c:\\files\\list.txt\r\nSAVE joe@y D:\\SAVE\\\r\n");
  Build();
  // Entries keep the DOS form, upper-cased, not the mapped path. The failing D: line adds no
  // entry.
  EXPECT_EQ(test::TableLines(), (std::vector<std::string>{"save JOE@X C:\\SAVE\\", "sendfile LIST C:\\FILES\\LIST.TXT"}));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Cannot access SAVE directory D:\\SAVE\\ (dos=3:Path not found)"});
}

// User records full of random bytes: whatever they hold, building reads nothing outside the
// records and takes each as its fields say.
TEST_F(RoutingTest, GarbageUserRecords) {
  // A fixed seed gives the same 200 records on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    UserRecord u;
    for (uint8_t& b : u.bytes) b = uint8_t(rng());
    // The deleted flag is cleared so every random record counts as live and reaches the table
    // builder.
    u.SetByte(user::Deleted, 0);
    UserAppend(u);
  }
  WriteRoute("ROUTE-UUCP \x01\xfe x.org\r\n");
  Build();
  const RoutingTables& t = RouteTables();
  EXPECT_FALSE(t.domainRoutes.empty());
  // Checks the longest-first order pairwise over the whole domain table.
  for (size_t i = 1; i < t.domainRoutes.size(); ++i)
    EXPECT_GE(t.domainRoutes[i - 1].pattern.size(), t.domainRoutes[i].pattern.size());
  for (const DomainRouteEntry& e : t.domainRoutes) {
    // Whatever the record bytes hold, each pattern stays within 51 characters and names one of the
    // 200 appended users.
    EXPECT_LE(e.pattern.size(), 51u);
    EXPECT_GE(e.user, 1);
    EXPECT_LE(e.user, 200);
  }
}

}  // namespace
}  // namespace korv
