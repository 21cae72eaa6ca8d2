// Golden cases of reading ROUTE.TDB: a file in, the exact log lines and the entries it made
// out. One row per case, grouped by statement.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/routing/routing_fixture.h"
#include "tests/support/case_name.h"

namespace korv {
namespace {

// One row: the file text, the exact log, and the entries as table lines that were not already
// present after building from an empty file.
struct FileCase {
  const char* statement;
  const char* name;
  std::string route;
  std::vector<std::string> log;
  std::vector<std::string> entries;
};

// Entries follow table order, not file order: in "the first word in any case" the SENDFILE entry
// comes before the FORCEPACK one although the file has them the other way round. Addresses, names
// and domains mostly appear upper-cased. Duplicate MAP lines are found after collapsing blanks,
// but "A" and "a" are different. A BOUNCE reason without both quotes keeps the default reason.
// ROUTE-FIDO kinds run 1 to 4 for zone, net, node-points and single-address patterns, as the
// RoutePatterns test below shows.
const FileCase kCases[] = {
    {"general", "comments, empty lines and trailing blanks", "; a comment\r\n\r\n   \r\nFORCEPACK 1:2/3   \r\n", {},
     {"forcepack 1:2/3"}},
    {"general", "unknown statement", "HELLO\tworld\r\nroute-fido\r\n",
     {"ROUTE.TDB: Don't know how to handle \"HELLO world\"", "ROUTE.TDB: Don't know how to handle \"route-fido\""}, {}},
    {"general", "the first word in any case", "forcepack 1:2/3\r\nSendFile x $SYS/ROUTE.TDB\r\n", {},
     {"sendfile X $SYS/ROUTE.TDB", "forcepack 1:2/3"}},
    {"general", "an indented statement reads from the wrong place", "   FORCEPACK 2:280/9\r\n", {},
     {"forcepack 280/9"}},
    {"general", "a tab after the keyword hides it", "FORCEPACK\t1:2/3\r\n",
     {"ROUTE.TDB: Don't know how to handle \"FORCEPACK 1:2/3\""}, {}},
    // SCHEDULE
    {"schedule", "an active section logs nothing", "SCHEDULE X ALL\r\nFORCEPACK 1:1/1\r\n", {}, {"forcepack 1:1/1"}},
    {"schedule", "off until the next schedule",
     "SCHEDULE X MON\r\nFORCEPACK 1:1/1\r\nFORCEPACK\r\nSCHEDULE\r\nFORCEPACK 1:1/2\r\n", {}, {"forcepack 1:1/2"}},
    {"schedule", "times read as HH:MM", "SCHEDULE X SUN 9:00\r\nFORCEPACK 1:1/1\r\n",
     {"ROUTE.TDB line 1: a SCHEDULE time is not written as HH:MM"}, {"forcepack 1:1/1"}},
    // SIGNATURE
    {"signature", "an entry", "SIGNATURE $SYS/ROUTE.TDB 2:280/2.1 joe  user \r\n", {},
     {"signature 2:280/2.1 [JOE  USER] $SYS/ROUTE.TDB"}},
    {"signature", "missing file", "SIGNATURE /no/such/file 2:280/2\r\n", {"Cannot open Signature file /no/such/file"}, {}},
    {"signature", "no address", "SIGNATURE\t$SYS/ROUTE.TDB\r\nSIGNATURE $SYS/ROUTE.TDB\r\n",
     {"ROUTE.TDB: Don't know how to handle \"SIGNATURE $SYS/ROUTE.TDB\"",
      "Invalid SIGNATURE line format in following line:", "| SIGNATURE $SYS/ROUTE.TDB"},
     {}},
    // MAP-FIDO and MAP-UUCP
    {"map", "MAP-FIDO sides", "MAP-FIDO \"Joe\"%2:280/3 \"Joe Two\"%2:280/4\r\nMAP-FIDO 2:280/5 x@y.z\r\n", {},
     {"mapfido 0 1[Joe|2:280/3] 1[Joe Two|2:280/4]", "mapfido 0 1[|2:280/5] 3[x@y.z|0]"}},
    {"map", "MAP-FIDO to a plain name is invalid", "map-fido \"Joe\" plain\r\n",
     {"Following MAP-FIDO line is invalid:", "| map-fido \"Joe\" plain"}, {}},
    {"map", "MAP-FIDO from a name is invalid", "MAP-FIDO joe \"Joe\"\r\nMAP-FIDO \"Joe\"\r\nMAP-FIDO \"Joe \r\n",
     {"Following MAP-FIDO line is invalid:", "| MAP-FIDO joe \"Joe\"", "Following MAP-FIDO line is invalid:",
      "| MAP-FIDO \"Joe\"", "Following MAP-FIDO line is invalid:", "| MAP-FIDO \"Joe"},
     {}},
    {"map", "a bad name and a bad address are kept",
     "MAP-FIDO \"" + std::string(45, 'N') + "\" \"Joe\"%280/1\r\n",
     {"Invalid name in following MAP line:", "| MAP-FIDO \"" + std::string(45, 'N') + "\" \"Joe\"%280/1",
      "Invalid Fido adres in following MAP line:", "| MAP-FIDO \"" + std::string(45, 'N') + "\" \"Joe\"%280/1"},
     {"mapfido 0 1[" + std::string(40, 'N') + "|0] 1[Joe|280/1]"}},
    {"map", "MAP-UUCP takes a plain name and a direction",
     "MAP-UUCP -fu joe \"Joe\"\r\nMAP-UUCP -UF joe@x.y plain\r\nMAP-UUCP a b\r\n", {},
     {"mapuucp 1 2[joe|0] 1[Joe|0]", "mapuucp 2 3[joe@x.y|0] 2[plain|0]", "mapuucp 0 2[a|0] 2[b|0]"}},
    {"map", "duplicates, but not in another case",
     "MAP-UUCP a b\r\nMAP-UUCP  a   b\r\nMAP-UUCP A b\r\nMAP-FIDO \"A\" \"B\"\r\nMAP-FIDO \"A\" \"B\"\r\n",
     {"Following MAP-UUCP line is a duplicate:", "| MAP-UUCP  a   b", "Following MAP-FIDO line is a duplicate:",
      "| MAP-FIDO \"A\" \"B\""},
     {"mapfido 0 1[A|0] 1[B|0]", "mapuucp 0 2[a|0] 2[b|0]", "mapuucp 0 2[A|0] 2[b|0]"}},
    {"map", "MAP-UUCP without a second word", "MAP-UUCP -FU joe\r\n",
     {"Following MAP-UUCP line is invalid:", "| MAP-UUCP -FU joe"}, {}},
    // MAP-AREA
    {"map-area", "an entry", "MAP-AREA news@x.org fido.test Extra\r\n", {},
     {"maparea NEWS@X.ORG " + std::to_string(AreaNameKey("FIDO.TEST")) + " [Extra]"}},
    {"map-area", "one word", "MAP-AREA news@x.org\r\n", {"Following MAP-AREA line is invalid:", "| MAP-AREA news@x.org"},
     {}},
    // ALLOW-FIDO and FORBID-FIDO
    {"gate", "patterns",
     "ALLOW-FIDO 2:*\r\nALLOW-FIDO 2:280/*\r\nALLOW-FIDO 2:280/1.*  joe  smith\r\nFORBID-FIDO 2:280/1\r\n"
     "FORBID-FIDO 2:280/1.5\r\nFORBID-FIDO 280/1\r\nFORBID-FIDO 2:280\r\n",
     {},
     {"allow 2:*/*.* []", "allow 2:280/*.* []", "allow 2:280/1.* [JOE  SMITH]", "forbid 2:280/1.0 []",
      "forbid 2:280/1.5 []", "forbid *:*/*.* []", "forbid 2:280/0.0 []"}},
    // ROUTE-UUCP
    {"route-uucp", "to a known system", "ROUTE-UUCP UUNET Sub.Example.NET and more\r\n", {},
     {"domain SUB.EXAMPLE.NET AND MORE 3"}},
    {"route-uucp", "unknown system", "ROUTE-UUCP nowhere x.org\r\n", {"Found unknown ROUTE-UUCP address nowhere in ROUTE.TDB "},
     {}},
    {"route-uucp", "no domain", "ROUTE-UUCP uunet\r\nROUTE-UUCP uunet \t\r\nROUTE-UUCP\r\n",
     {"ROUTE.TDB line 1: ROUTE-UUCP uunet names no domain; ignored",
      "ROUTE.TDB line 2: ROUTE-UUCP uunet names no domain; ignored",
      "ROUTE.TDB: Don't know how to handle \"ROUTE-UUCP\""},
     {}},
    // ROUTE-FIDO
    {"route-fido", "kinds", "ROUTE-FIDO 2:280/2 2:281/* 2:280/5.3 3:* 2:282/7.* 280/9\r\n", {},
     {"fido 2 2:281/0 via 2:280/2", "fido 4 2:280/5 via 2:280/2", "fido 1 3:0 via 2:280/2",
      "fido 3 2:282/7 via 2:280/2", "fido 4 280/9 via 2:280/2"}},
    {"route-fido", "a target in point-net form", "ROUTE-FIDO 2:30001/7 1:*\r\n", {}, {"fido 1 1:0 via 2:30001/7"}},
    {"route-fido", "unknown target", "ROUTE-FIDO 2:999/1 1:*\r\nROUTE-FIDO junk 1:*\r\n",
     {"Found unknown ROUTE-FIDO address 2:999/1 in ROUTE.TDB", "Found unknown ROUTE-FIDO address junk in ROUTE.TDB"},
     {}},
    {"route-fido", "a word that is no pattern", "ROUTE-FIDO 2:280/2 1:* x:1/2 3:*\r\n",
     {"[InitRoutingTable] Unable to complete parse of x:1/2 3:*"}, {"fido 1 1:0 via 2:280/2"}},
    // SAVE, SAVEFROM, SENDFILE
    {"save", "directories", "SAVE joe@x $SYS/\r\nSAVEFROM joe@y $SYS\r\n", {},
     {"save JOE@X $SYS/", "savefrom JOE@Y $SYS/"}},
    {"save", "a missing directory", "SAVE joe@x /no/such/dir\r\nSAVE joe@x $SYS/ROUTE.TDB\r\nSAVE joe@x\r\n",
     {"Cannot access SAVE directory /no/such/dir/ (dos=3:Path not found)",
      "Cannot access SAVE directory $SYS/ROUTE.TDB/ (dos=3:Path not found)",
      "Cannot access SAVE directory  (dos=3:Path not found)"},
     {}},
    {"save", "the keyword inside a word shifts the fields", "XXSAVE A $SYS/\r\n",
     {"Cannot access SAVE directory A/ (dos=3:Path not found)"}, {}},
    {"save", "SENDFILE", "SENDFILE files $SYS/ROUTE.TDB\r\nSENDFILE list /no/file\r\n",
     {"Cannot access SENDFILE: /no/file"}, {"sendfile FILES $SYS/ROUTE.TDB"}},
    // BOUNCE and BOUNCEFROM
    {"bounce", "reasons",
     "BOUNCE spam@x \"Go Away\"\r\nBOUNCEFROM *@y.z   \"\"\r\nBOUNCE a@b no quotes\r\nBOUNCE a@b \"open\r\n",
     {"Missing \" at start of bounce reason in the following line:", "| BOUNCE a@b no quotes",
      "Missing \" at end of bounce reason in the following line:", "| BOUNCE a@b \"open"},
     {"bounce SPAM@X [Go Away]", "bouncefrom *@Y.Z []", "bounce A@B [Ask system administrator for reason]",
      "bounce A@B [Ask system administrator for reason]"}},
    // The other statements
    {"other", "GZIPBATCH", "GZIPBATCH Q\r\nGZIPBATCH 1\r\nGZIPBATCH\r\n",
     {"Ignoring invalid GZIPBATCH letter! (1)", "Ignoring invalid GZIPBATCH letter! ()"}, {"gzip q"}},
    {"other", "FORCENOBITMASK and the ignored ones", "FORCENOBITMASK\r\nNOTESTORIGADDR\r\nNOLOCALFLAG\r\n",
     {"FORCENOBITMASK is now an option in KrvConf,System Configuration,UUCP Settings"}, {}},
    {"other", "TUNNEL-TO and TUNNEL-FROM",
     "TUNNEL-TO Tun@X.org 2:280/9 Longword99\r\nTUNNEL-FROM tun@x.org  /srv/tun nel\r\nTUNNEL-TO a@b 2:280/9\r\n"
     "TUNNEL-FROM a@b\r\ntunnel-to onlyone\r\n",
     {"Error in TUNNEL-TO a@b 2:280/9", "Error in TUNNEL-FROM a@b", "Error in TUNNEL-TO onlyone"},
     {"tunnel-to Tun@X.org 2:280/9 [Longword] []", "tunnel-from tun@x.org 0 [] [/srv/tunnel/]"}},
    {"other", "FORCEPACK", "FORCEPACK 2:280/9.1\r\nFORCEPACK nothing\r\n",
     {"Error interpreting FORCEPACK line: nothing"}, {"forcepack 2:280/9.1"}},
    {"other", "NEWSFILTER is only read", "NEWSFILTER news.flt\r\n", {}, {}},
};

// Lets gtest print a failing row as "statement: name".
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.statement << ": " << c.name; }

// Adds the file row as the gtest parameter to the shared routing fixture.
class FileGolden : public test::RoutingTest, public ::testing::WithParamInterface<FileCase> {};

// Two Fido users and a UUCP user give the user base something to route. The first build with an
// empty file records the lines the user base alone produces.
TEST_P(FileGolden, LogsAndKeeps) {
  const FileCase& c = GetParam();
  AddFido("2:280/2");
  AddFido("2:280/1.7");
  AddUucp("uunet");
  WriteRoute("");
  Build();
  // Lines in this baseline are removed from the result. A case entry identical to a user-base line
  // would therefore vanish too.
  std::vector<std::string> baseline = test::TableLines();
  WriteRoute(c.route);
  // Set before the second build so SCHEDULE sections are judged against the fixture's fixed time
  // and give the same result on every run.
  RoutingSetNow(test::FixedNow());
  Build();
  std::vector<std::string> entries;
  // Keeps only the lines the case's file added, in table order.
  for (const std::string& line : test::TableLines())
    if (std::find(baseline.begin(), baseline.end(), line) == baseline.end()) entries.push_back(line);
  std::vector<std::string> expectedLog, expectedEntries;
  // Rows write $SYS where a path into the fixture's directory is needed; passing every expected
  // line through Sys puts it in the same form as the output.
  for (const std::string& line : c.log) expectedLog.push_back(Sys(line));
  for (const std::string& line : c.entries) expectedEntries.push_back(Sys(line));
  EXPECT_EQ(Lines(), expectedLog);
  EXPECT_EQ(entries, expectedEntries);
}

INSTANTIATE_TEST_SUITE_P(Statements, FileGolden, ::testing::ValuesIn(kCases), [](const auto& info) {
  return test::CaseName(std::string(info.param.statement) + "_" + info.param.name);
});

}  // namespace
}  // namespace korv
