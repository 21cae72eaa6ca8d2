// Netmail routing beyond its log lines: what it does to the message, the new netmail, the
// gate levels and the loop guards.
#include <gtest/gtest.h>

#include "routing/bounce.h"
#include "routing/ftnroute.h"
#include "routing/netmail.h"
#include "tests/routing/routing_fixture.h"

namespace korv {
namespace {

using test::RoutingTest;
using test::SetAka;

// Copies a LineList into plain strings so whole lists compare with EXPECT_EQ and print readably
// when they differ.
std::vector<std::string> Texts(const LineList& list) { return {list.begin(), list.end()}; }

// Sum of the four stored parts. Tests compare it with textSize to check that rewriting body,
// kludges or trailer keeps the recorded size in step.
int64_t StoredSize(const CurrentMessage& m) {
  return m.kludges.Total() + m.headers.Total() + m.body.Total() + m.trailer.Total();
}

// A name at the own node is mapped to a point elsewhere. Routing must change name and address, and
// put three notice lines and a blank line before the original body. It rebuilds INTL with the new
// node, carrying the points in FMPT 3 (sender) and TOPT 5, and appends a Via line. The log shows
// the name as the netmail wrote it ("joe"), because matching ignores case.
TEST_F(RoutingTest, ReaddressingRewritesBodyAndKludges) {
  StandardSystem();
  WriteRoute("MAP-FIDO \"Joe\" \"Joe Remote\"%2:281/100.5\r\n");
  Build();
  NewNetmail(true, FtnStrToAddr("2:280/2.3"), FtnStrToAddr("2:280/1"), "Al", "joe", "Hi");
  MsgsAddText(kBodyLine, "Hello");
  RouteNetmail();
  const CurrentMessage& m = Msg();
  EXPECT_EQ(m.toName.str(), "Joe Remote");
  EXPECT_EQ(FtnAddrToStr(m.toAddress), "2:281/100.5");
  EXPECT_EQ(Texts(m.body), (std::vector<std::string>{"This message was rerouted at 2:280/1\r",
                                                     "Originaly to : 2:280/1\r", "Mapped to    : 2:281/100.5\r",
                                                     "\r", "Hello\r"}));
  EXPECT_EQ(Texts(m.kludges), (std::vector<std::string>{"\x01INTL 2:281/100 2:280/2\r", "\x01" "FMPT 3\r",
                                                        "\x01TOPT 5\r"}));
  EXPECT_EQ(Texts(m.trailer), (std::vector<std::string>{"--- Korvane 0.92 gamma\r",
                                                        "\x01Via Korvane 0.92 gamma 2:280/1, Dec 13 2026 at 10:30\r"}));
  // Checks that textSize follows the larger body and kludges rather than keeping its value from
  // before routing.
  EXPECT_EQ(m.textSize, StoredSize(m));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Mapping: \"joe\"%2:280/1 -> \"Joe Remote\"%2:281/100.5",
                                               "Target: To .PKT file for 2:281/100.5"}));
}

// A recipient name with '!' at an own AKA goes to the gateway. The name becomes "UUCP" and a TO:
// line carrying the original name is the only body line, since the body started empty.
TEST_F(RoutingTest, GatewayToPutsTheAddressIntoTheBody) {
  StandardSystem();
  Build();
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("1:234/5"), "Al", "bob!host", "Hi");
  RouteNetmail();
  EXPECT_EQ(Texts(Msg().body), std::vector<std::string>{"TO: bob!host\r"});
  EXPECT_EQ(Msg().toName.str(), "UUCP");
  EXPECT_EQ(Msg().textSize, StoredSize(Msg()));
}

// The body text added before NewNetmail must be gone afterwards, so a new netmail never inherits
// an earlier message.
TEST_F(RoutingTest, NewNetmailFillsTheMessage) {
  StandardSystem();
  Build();
  MsgsAddText(kBodyLine, "old");
  // Trailing blanks are trimmed and overlong fields cut: 40 name characters become 36. The
  // 80-character subject plus two blanks becomes 72.
  NewNetmail(true, FtnStrToAddr("2:280/1.4"), FtnStrToAddr("2:30001/7"), "Joe Sysop   ", std::string(40, 'n'),
             std::string(80, 's') + "  ");
  const CurrentMessage& m = Msg();
  EXPECT_EQ(m.kind, kFidoNetmail);
  EXPECT_EQ(FtnAddrToStr(m.toAddress), "2:280/1.7");  // point-net form made 4D
  EXPECT_EQ(m.fromName.str(), "Joe Sysop");
  EXPECT_EQ(m.toName.str(), std::string(36, 'n'));
  EXPECT_EQ(m.subject.str(), std::string(72, 's'));
  EXPECT_EQ(m.attributes, 0x0101);
  // The fixture's fixed clock makes the date string repeatable.
  EXPECT_EQ(m.date.str(), "13 Dec 26  10:30:15");
  EXPECT_TRUE(m.body.Empty());
  // Here TOPT comes before FMPT, while after re-addressing (the test above) FMPT comes first; the
  // expected order is exact.
  EXPECT_EQ(Texts(m.kludges), (std::vector<std::string>{"\x01INTL 2:280/1 2:280/1\r", "\x01TOPT 7\r",
                                                        "\x01" "FMPT 4\r"}));
  EXPECT_EQ(Texts(m.trailer), std::vector<std::string>{"--- Korvane 0.92 gamma\r"});
}

// No message is involved: these calls work on addresses alone. A point-net address counts as own
// only in the own zone and only without a point of its own. A point AKA does not make its node
// own.
TEST_F(RoutingTest, AddressOperations) {
  SetAka(3, "2:282/1.5", 30003);  // a point AKA: its point net names no node of ours
  EXPECT_TRUE(IsOwnNodeOrPoint(FtnStrToAddr("2:280/1")));
  EXPECT_TRUE(IsOwnNodeOrPoint(FtnStrToAddr("2:280/1.9")));
  EXPECT_TRUE(IsOwnNodeOrPoint(FtnStrToAddr("2:30001/9")));
  EXPECT_TRUE(IsOwnNodeOrPoint(FtnStrToAddr("1:234/5")));
  EXPECT_FALSE(IsOwnNodeOrPoint(FtnStrToAddr("1:30001/9")));
  EXPECT_FALSE(IsOwnNodeOrPoint(FtnStrToAddr("2:30001/9.1")));
  EXPECT_FALSE(IsOwnNodeOrPoint(FtnStrToAddr("2:282/1")));
  EXPECT_FALSE(IsOwnNodeOrPoint(FtnStrToAddr("0:0/0")));  // empty AKA slots match nothing
  FtnAddress a = FtnStrToAddr("2:30001/9");
  // Converts in place: the point net 30001 of 2:280/1 turns node 9 into point 9, giving 2:280/1.9.
  PointNetTo4D(a);
  EXPECT_EQ(FtnAddrToStr(a), "2:280/1.9");
  a = FtnStrToAddr("2:30001/9.2");
  // An address that already has a point is left as it was, even when its net is a point net.
  PointNetTo4D(a);
  EXPECT_EQ(FtnAddrToStr(a), "2:30001/9.2");
  EXPECT_EQ(MakeViaLine(FtnStrToAddr("2:280/1.3")), "\x01Via Korvane 0.92 gamma 2:280/1.3, Dec 13 2026 at 10:30");
}

// The most exact matching entry decides. A FORBID for a node alone does not cover its points, and
// an ALLOW in another zone says nothing. A name on a FORBID line matches only that name, compared
// as "JOE SYSOP" here.
TEST_F(RoutingTest, GateLevels) {
  struct Case {
    const char* route;
    const char* address;
    bool allowed;
  } cases[] = {
      {"", "2:280/1", true},
      {"ALLOW-FIDO 2:*\r\nFORBID-FIDO 2:280/*\r\n", "2:280/1", false},
      {"ALLOW-FIDO 2:*\r\nFORBID-FIDO 2:280/*\r\n", "2:281/1", true},
      {"ALLOW-FIDO 2:*\r\nFORBID-FIDO 2:280/*\r\nALLOW-FIDO 2:280/1\r\n", "2:280/1", true},
      {"ALLOW-FIDO 2:*\r\nFORBID-FIDO 2:280/*\r\nALLOW-FIDO 2:280/1\r\nFORBID-FIDO 2:280/1\r\n", "2:280/1", false},
      {"ALLOW-FIDO 2:280/*\r\nFORBID-FIDO 2:280/*\r\n", "2:280/1", false},  // a tie goes to FORBID
      {"ALLOW-FIDO 2:280/1.*\r\nFORBID-FIDO 2:280/*\r\n", "2:280/1.4", true},
      {"FORBID-FIDO 2:280/1\r\n", "2:280/1.4", true},   // the node alone: its points differ
      {"ALLOW-FIDO 3:*\r\n", "2:280/1", true},           // an ALLOW elsewhere says nothing here
      {"FORBID-FIDO *\r\nALLOW-FIDO 2:*\r\n", "2:280/1", true},
      {"FORBID-FIDO 2:280/1 SOMEBODY ELSE\r\n", "2:280/1", true},
      {"FORBID-FIDO 2:280/1 JOE SYSOP\r\n", "2:280/1", false},
  };
  // Each row rewrites the file and rebuilds, so no entry from an earlier row survives into the
  // next.
  for (const Case& c : cases) {
    WriteRoute(c.route);
    Build();
    // The streamed route and address name the failing row, since all rows share one test.
    EXPECT_EQ(IsGateAllowed(FtnStrToAddr(c.address), "JOE SYSOP"), c.allowed) << c.route << c.address;
  }
}

// The same message is routed three times without being recreated. The first two passes pack it,
// and the third logs a loop and trashes it. A fresh NewNetmail resets the count, so the next pass
// routes normally.
TEST_F(RoutingTest, AThirdPassIsALoopUntilTheMessageIsCleared) {
  StandardSystem();
  Build();
  NewNetmail(true, FtnStrToAddr("2:280/1"), FtnStrToAddr("3:3/3"), "Joe", "X", "Hi");
  RouteNetmail();
  RouteNetmail();
  RouteNetmail();
  NewNetmail(true, FtnStrToAddr("2:280/1"), FtnStrToAddr("3:3/3"), "Joe", "X", "Hi");
  RouteNetmail();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Target: To .PKT file for 3:3/3", "Target: To .PKT file for 3:3/3",
                                               "Detected routing loop; trashing message",
                                               "Target: To .PKT file for 3:3/3"}));
}

// The route target 2:281/100 is marked deleted after the tables are built. The route still fires,
// but loading its user fails, so no target line is logged.
TEST_F(RoutingTest, ARouteTargetGoneFromTheUserBase) {
  StandardSystem();
  WriteRoute("ROUTE-FIDO 2:281/100 1:*\r\n");
  Build();
  UserRecord hub;
  UserRead(6, hub);
  hub.SetByte(user::Deleted, 1);
  UserWrite(6, hub);
  // The user index is dropped and read again so the lookup sees the deleted flag written just
  // above.
  FreeUserIndex();
  ReadUserBaseIndexTable();
  NewNetmail(true, FtnStrToAddr("2:280/1"), FtnStrToAddr("1:1/1"), "Joe", "X", "Hi");
  RouteNetmail();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"| Routed netmail msg for \"X\"%1:1/1 via 2:281/100",
                                               "Failed to load information for 2:281/100"}));
}

// A netmail from the gateway user to the gateway user that the e-mail side bounces: the bounce
// goes to the gateway user again, and so on. Clearing the message resets its counter, so only
// the engine's depth ends it.
TEST_F(RoutingTest, ABounceThatBouncesAgainEnds) {
  StandardSystem();
  Build();
  // The installed gate handler bounces every message back to UUCP and returns false; the second
  // slot is left empty.
  MailGateInstall({[](std::string_view) {
                     BounceNetmail("UUCP", "No TO: line");
                     return false;
                   },
                   nullptr});
  NewNetmail(true, FtnStrToAddr("2:280/1"), FtnStrToAddr("2:280/1"), "UUCP", "UUCP", "Hi");
  RouteNetmail();
  std::vector<std::string> expected;
  // Each bounce adds the same three lines, repeated kMaxRoutingDepth times before the loop guard's
  // line ends the chain.
  for (int i = 0; i < kMaxRoutingDepth; ++i) {
    expected.push_back("Bouncing netmail for \"UUCP\"%2:280/1");
    expected.push_back("|   back to \"UUCP\"%2:280/1");
    expected.push_back("|   Reason: No TO: line");
  }
  expected.push_back("Detected routing loop; trashing message");
  EXPECT_EQ(Lines(), expected);
}

}  // namespace
}  // namespace korv
