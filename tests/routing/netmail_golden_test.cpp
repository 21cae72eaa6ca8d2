// Golden cases of netmail routing: the standard system, a ROUTE.TDB, one netmail in, the exact
// log lines out. One row per case, grouped by routing step.
#include <gtest/gtest.h>

#include "routing/bounce.h"
#include "routing/ftnroute.h"
#include "routing/netmail.h"
#include "tests/routing/routing_fixture.h"
#include "tests/support/case_name.h"

namespace korv {
namespace {

// One row of the table. The four fields after log have defaults, so most rows stop at log. A row
// that needs a later field must also spell out the fields before it, as "rename without the
// mapping log" does with 0x0101, 0, true, false.
struct NetmailCase {
  // Group tag. It is joined with name to form the gtest case name, so each step/name pair must be
  // unique across the table.
  const char* step;
  const char* name;
  // Written as ROUTE.TDB exactly as given, CRLF included; an empty string leaves the standard
  // system with no statements of its own.
  std::string route;
  const char* from;
  const char* fromName;
  const char* to;
  const char* toName;
  // Compared as one vector against everything logged during the test, so a missing, extra or
  // reordered line fails the row.
  std::vector<std::string> log;
  // Copied over the message after NewNetmail, which sets 0x0101 itself; only the "crash" and
  // "hold" rows give other values.
  uint16_t attributes = 0x0101;
  // Written to cfg::FidoSystem before building; only the two FrontDoor rows set it, to 1.
  uint8_t fidoSystem = 0;
  // Written as 1 or 0 to cfg::GatewayTo. With 0 an address-like recipient name at a system AKA is
  // imported as an ordinary name instead of going to the e-mail side.
  bool gatewayTo = true;
  // Drives LogSwitch(10). With false the rename still happens but its "Mapping:" line is not
  // logged, so only the target line remains.
  bool mappingLog = true;
};

// Rows run independently because each builds its own system and tables. Name matching ignores case
// ("SYSOP" fires an entry for "Sysop"). MAP-FIDO stops at the first entry whose from-address also
// matches. An exact ALLOW beats a wildcard FORBID, but FORBID wins between equally exact entries.
// Among ROUTE-FIDO patterns the more specific one wins, and among equals the earliest. A
// recipient's own user entry beats any pattern.
const NetmailCase kCases[] = {
    // MAP-FIDO
    {"map", "rename at a system AKA", "MAP-FIDO \"Sysop\" \"John Smith\"\r\n", "2:280/2", "Al", "2:280/1", "Sysop",
     {"Mapping: \"Sysop\" -> \"John Smith\"", "Target: Import in netmail area"}},
    {"map", "rename without the mapping log", "MAP-FIDO \"Sysop\" \"John Smith\"\r\n", "2:280/2", "Al", "2:280/1",
     "Sysop", {"Target: Import in netmail area"}, 0x0101, 0, true, false},
    {"map", "from address must match", "MAP-FIDO \"Sysop\"%2:280/9 \"John Smith\"\r\n", "2:280/2", "Al", "2:280/1",
     "sysop", {"Target: Import in netmail area"}},
    {"map", "only the first firing entry",
     "MAP-FIDO \"Sysop\"%2:280/9 \"Nobody\"\r\nMAP-FIDO \"Sysop\" \"Second\"\r\nMAP-FIDO \"Sysop\" \"Third\"\r\n",
     "2:280/2", "Al", "2:280/1", "SYSOP", {"Mapping: \"SYSOP\" -> \"Second\"", "Target: Import in netmail area"}},
    {"map", "re-addressed to a node elsewhere", "MAP-FIDO \"Joe\" \"Joe Remote\"%2:281/100\r\n", "2:280/2", "Al",
     "2:280/1", "Joe",
     {"Mapping: \"Joe\"%2:280/1 -> \"Joe Remote\"%2:281/100",
      "| Routed netmail msg for \"Joe Remote\"%2:281/100 via 2:281/100",
      "Target: To .PKT file for Fido user 2:281/100"}},
    {"map", "to a system AKA only renames", "MAP-FIDO \"Joe\" \"Joe Local\"%1:234/5\r\n", "2:280/2", "Al", "2:280/1",
     "Joe", {"Mapping: \"Joe\" -> \"Joe Local\"", "Target: Import in netmail area"}},
    {"map", "to an e-mail address goes to the gateway", "MAP-FIDO \"Jane\" jane@example.org\r\n", "2:280/2", "Al",
     "2:280/9", "Jane",
     {"Mapping: \"Jane\"%2:280/9 -> jane@example.org", "(e-mail side) translating for TO: jane@example.org",
      "(e-mail side) routing the e-mail"}},
    // For this system
    {"ours", "AreaFix in any case", "", "2:280/2", "Al", "2:280/1", "AREAFIX", {"For AreaFix"}},
    {"ours", "a mailing list", "", "2:280/2", "Al", "1:234/5", "friends", {"Target: Mailing List"}},
    {"ours", "the list server", "", "2:280/2", "Al", "2:280/1", "listserver", {"Target: List Server"}},
    {"ours", "LISTSERV", "", "2:280/2", "Al", "2:280/1", "Listserv", {"Target: List Server"}},
    {"ours", "gateway TO with an address as name", "", "2:280/2", "Al", "2:280/1", "bob@example.org",
     {"(e-mail side) translating for TO: bob@example.org", "(e-mail side) routing the e-mail"}},
    {"ours", "without gateway TO the address is a name", "", "2:280/2", "Al", "2:280/1", "bob@example.org",
     {"Target: Import in netmail area"}, 0x0101, 0, false},
    {"ours", "gateway user", "", "2:280/2", "Al", "2:280/1", "uucp",
     {"(e-mail side) translating for (no body)", "(e-mail side) routing the e-mail"}},
    {"ours", "gating refused", "ALLOW-FIDO 2:*\r\nFORBID-FIDO 2:280/*\r\n", "2:280/2", "Evil Al", "2:280/1", "UUCP",
     {"Refused to gate message from \"Evil Al\"%2:280/2", "Target: Bounce back to sender"}},
    {"ours", "gating by name", "FORBID-FIDO 2:280/2 EVIL AL\r\n", "2:280/2", "Good Al", "2:280/1", "UUCP",
     {"(e-mail side) translating for (no body)", "(e-mail side) routing the e-mail"}},
    {"ours", "exact allow beats a wildcard forbid", "FORBID-FIDO 2:280/*\r\nALLOW-FIDO 2:280/2\r\n", "2:280/2", "Al",
     "2:280/1", "UUCP", {"(e-mail side) translating for (no body)", "(e-mail side) routing the e-mail"}},
    {"ours", "exact forbid wins", "ALLOW-FIDO 2:280/2\r\nFORBID-FIDO 2:280/2\r\n", "2:280/2", "Al", "2:280/1", "UUCP",
     {"Refused to gate message from \"Al\"%2:280/2", "Target: Bounce back to sender"}},
    {"ours", "send a file", "SENDFILE Files $SYS/ROUTE.TDB\r\n", "2:280/2", "Al", "2:280/1", "files",
     {"Target: Sendfile"}},
    {"ours", "a missing file is not sent", "SENDFILE Files ROUTE.TDB\r\n", "2:280/2", "Al", "2:280/1", "files",
     {"Cannot access SENDFILE: ROUTE.TDB", "Target: Import in netmail area"}},
    {"ours", "anybody else", "", "2:280/2", "Al", "2:280/1", "Joe Sysop", {"Target: Import in netmail area"}},
    // In transit and for our points
    {"transit", "our point with a user", "", "2:280/2", "Al", "2:280/1.7", "Pete", {"Target: Fido style user"}},
    {"transit", "our point in point-net form", "", "2:280/2", "Al", "2:30001/7", "Pete", {"Target: Fido style user"}},
    {"transit", "our point without a user", "", "2:280/2", "Al", "2:280/1.9", "Nobody",
     {"Non-existent point 2:280/1.9; importing local.", "Target: Import in netmail area"}},
    {"transit", "a Fido user", "", "2:280/1", "Joe", "2:281/100", "Hub",
     {"| Routed netmail msg for \"Hub\"%2:281/100 via 2:281/100", "Target: To .PKT file for Fido user 2:281/100"}},
    {"transit", "crash is packed directly", "ROUTE-FIDO 2:281/100 1:*\r\n", "2:280/2", "Al", "1:1/1", "X",
     {"Target: To .PKT file for 1:1/1"}, 0x0103},
    {"transit", "hold is packed directly", "ROUTE-FIDO 2:281/100 1:*\r\n", "2:280/2", "Al", "1:1/1", "X",
     {"Target: To .PKT file for 1:1/1"}, 0x0301},
    {"transit", "routed by zone", "ROUTE-FIDO 2:281/100 1:*\r\n", "2:280/2", "Al", "1:1/1", "X",
     {"| Routed netmail msg for \"X\"%1:1/1 via 2:281/100", "Target: To .PKT file for Fido user 2:281/100"}},
    {"transit", "the more specific pattern wins",
     "ROUTE-FIDO 2:281/100 1:*\r\nROUTE-FIDO 2:280/2 1:1/*\r\n", "2:280/1", "Joe", "1:1/1", "X",
     {"| Routed netmail msg for \"X\"%1:1/1 via 2:280/2", "Target: To .PKT file for Fido user 2:280/2"}},
    {"transit", "the earliest of equal patterns wins",
     "ROUTE-FIDO 2:281/100 1:1/*\r\nROUTE-FIDO 2:280/2 1:1/*\r\n", "2:280/1", "Joe", "1:1/1", "X",
     {"| Routed netmail msg for \"X\"%1:1/1 via 2:281/100", "Target: To .PKT file for Fido user 2:281/100"}},
    {"transit", "a user's own entry beats any pattern", "ROUTE-FIDO 2:281/100 2:280/2\r\n", "2:280/1", "Joe",
     "2:280/2", "Al",
     {"| Routed netmail msg for \"Al\"%2:280/2 via 2:280/2", "Target: To .PKT file for Fido user 2:280/2"}},
    {"transit", "a downlink's point goes direct", "", "2:280/1", "Joe", "2:280/2.1", "Pt",
     {"Target: To .PKT file for 2:280/2.1"}},
    {"transit", "unless the points are routed", "ROUTE-FIDO 2:280/2 2:280/2.*\r\n", "2:280/1", "Joe", "2:280/2.1",
     "Pt", {"| Routed netmail msg for \"Pt\"%2:280/2.1 via 2:280/2", "Target: To .PKT file for Fido user 2:280/2"}},
    {"transit", "no route", "", "2:280/1", "Joe", "3:3/3", "X", {"Target: To .PKT file for 3:3/3"}},
    {"transit", "FrontDoor leaves it to the mailer", "", "2:280/1", "Joe", "3:3/3", "X",
     {"Target: Import in netmail area for Mailer"}, 0x0101, 1},
    {"transit", "FrontDoor packs FORCEPACK destinations", "FORCEPACK 3:3/3\r\n", "2:280/1", "Joe", "3:3/3", "X",
     {"Target: To .PKT file for 3:3/3"}, 0x0101, 1},
};

// gtest calls this to print a parameter in failure output; without it the struct would be shown as
// raw bytes instead of "step: name".
void PrintTo(const NetmailCase& c, std::ostream* os) { *os << c.step << ": " << c.name; }

// Adds the table row as the gtest parameter to the shared routing fixture, which supplies the
// system, route file, message and log capture.
class NetmailGolden : public test::RoutingTest, public ::testing::WithParamInterface<NetmailCase> {};

// Order matters: the standard system first, then the three config bytes and the route file, then
// Build. Only after the tables exist is the netmail created, its attributes overridden and
// RouteNetmail called.
TEST_P(NetmailGolden, LogsTheDecision) {
  const NetmailCase& c = GetParam();
  StandardSystem();
  // A reference into the fixture's config, so the SetByte calls below change the record the
  // routing code reads.
  ConfigRecord& cfgRec = Config().record;
  cfgRec.SetByte(cfg::FidoSystem, c.fidoSystem);
  cfgRec.SetByte(cfg::GatewayTo, c.gatewayTo ? 1 : 0);
  cfgRec.SetByte(cfg::LogSwitch(10), c.mappingLog ? 1 : 0);
  WriteRoute(c.route);
  Build();
  NewNetmail(true, FtnStrToAddr(c.from), FtnStrToAddr(c.to), c.fromName, c.toName, "Subject");
  // Must follow NewNetmail, which would otherwise put back its own default attributes.
  Msg().attributes = c.attributes;
  RouteNetmail();
  EXPECT_EQ(Lines(), c.log);
}

// gtest accepts only letters, digits and underscores in parameter names, and every row name has
// spaces, so the joined text is passed through test::CaseName first.
INSTANTIATE_TEST_SUITE_P(Steps, NetmailGolden, ::testing::ValuesIn(kCases), [](const auto& info) {
  return test::CaseName(std::string(info.param.step) + "_" + info.param.name);
});

}  // namespace
}  // namespace korv
