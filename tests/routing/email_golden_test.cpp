// Golden cases of e-mail routing: the e-mail system, a ROUTE.TDB, one e-mail in, the exact log
// lines out. One row per case, grouped by routing step.
#include <gtest/gtest.h>

#include "routing/email.h"
#include "tests/routing/email_fixture.h"
#include "tests/support/case_name.h"

namespace korv {
namespace {

using Setup = void (*)(CurrentMessage&);

// One golden row, instantiated once for each entry in kCases.
struct EmailCase {
  // A group name such as "map" or "bounce", joined with the case name to make the test name.
  const char* step;
  const char* name;
  // ROUTE.TDB text with CRLF-ended statements. When it is empty, only the users and domains of the
  // e-mail system decide.
  std::string route;
  const char* to;
  // Every expected log line, in order.
  std::vector<std::string> log;
  // Runs after the e-mail is built and before routing. It sets the routing counter, a Reply-To
  // line, arrivedFrom, or configuration values such as SmartHost and UndeliverableMail.
  Setup setup = nullptr;
};

// The two lines logged when mail goes out through the configured smart host.
std::vector<std::string> ViaSmartHost(const char* to) {
  return {std::string("Routing e-mail for ") + to + " via the smarthost", "Target: Outgoing Mail"};
}

// Takes the first list by value and appends the second.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Translating to netmail for name at address and routing it on to the final line.
std::vector<std::string> Netmail(const std::string& name, const std::string& address, const std::string& target) {
  // The sender is Far Sender at the gateway 2:280/1 in every case built here; only the recipient
  // and the final line vary.
  return {"Translating Mail -> Netmail", "| Netmail: From: \"Far Sender\"%2:280/1",
          "|            To: \"" + name + "\"%" + address, target};
}

// Several rows fix the order of rules: SAVEFROM listed before SAVE wins, SAVE beats an earlier
// BOUNCE, BOUNCE beats TUNNEL-FROM, TUNNEL-FROM beats MAP-AREA, and list order decides between
// BOUNCE and BOUNCEFROM. SAVE needs the whole address in any letter case, while BOUNCE fits any
// part of it. A star pattern checks only length and tail, so xystar.org fits *.star.org but
// xstar.org, one character shorter than the pattern, does not. A point number beyond 16 bits falls
// to the smart host, while a node number beyond 16 bits is undeliverable.
const EmailCase kCases[] = {
    // The loop guard and invalid addresses
    {"guard", "third pass", "", "bob@x.org", {"[UsenetRouteMail] Detected routing loop; trashing message"},
     [](CurrentMessage& m) { m.internet.routingCounter = 2; }},
    {"guard", "only an at sign", "", "@", {"Invalid e-mail address; ignoring message: @"}},
    {"guard", "only a bang", "", "!", {"Invalid e-mail address; ignoring message: !"}},
    // MAP-UUCP
    {"map", "address to address", "MAP-UUCP old@x.org new@y.org\r\n", "OLD@x.org",
     Join({"Mapping: OLD@x.org -> new@y.org"}, ViaSmartHost("new@y.org"))},
    {"map", "address to plain name", "MAP-UUCP old@x.org uunet\r\n", "old@x.org",
     {"Mapping: old@x.org -> old@uunet", "Routing e-mail for old@uunet via uunet", "Target: Outgoing Mail"}},
    {"map", "plain name to plain name re-hosts", "MAP-UUCP x.org uunet\r\n", "bob@x.org",
     {"Mapping: bob@x.org -> bob@uunet", "Routing e-mail for bob@uunet via uunet", "Target: Outgoing Mail"}},
    {"map", "plain name to address never fires", "MAP-UUCP x.org bob@uunet\r\n", "joe@x.org",
     ViaSmartHost("joe@x.org")},
    {"map", "a bang path as plain name maps its host", "MAP-UUCP old.host!x new@y.org\r\n", "anyone@old.host",
     Join({"Mapping: anyone@old.host -> new@y.org"}, ViaSmartHost("new@y.org"))},
    {"map", "Fido-to-UUCP entries are skipped", "MAP-UUCP -FU old@x.org new@y.org\r\n", "old@x.org",
     ViaSmartHost("old@x.org")},
    {"map", "address to an FTN user", "MAP-UUCP joe@x.org \"Joe Fido\"%2:280/2\r\n", "joe@x.org",
     Join({"Mapping: joe@x.org -> Joe_Fido@f2.n280.z2.gate.example", "Found e-mail for 2:280/2"},
          Join(Netmail("Joe Fido", "2:280/2", "| Routed netmail msg for \"Joe Fido\"%2:280/2 via 2:280/2"),
               {"Target: To .PKT file for Fido user 2:280/2"}))},
    {"map", "plain name to an FTN address", "MAP-UUCP fidojoe 2:280/2\r\n", "fidojoe@gate.example",
     Join({"Mapping: fidojoe@gate.example -> fidojoe@f2.n280.z2.gate.example", "Found e-mail for 2:280/2"},
          Join(Netmail("Fidojoe", "2:280/2", "| Routed netmail msg for \"Fidojoe\"%2:280/2 via 2:280/2"),
               {"Target: To .PKT file for Fido user 2:280/2"}))},
    {"map", "an FTN side without zone is the gateway", "MAP-UUCP joe@x.org \"Joe Gate\"\r\n", "joe@x.org",
     Join({"Mapping: joe@x.org -> Joe_Gate@f1.n280.z2.gate.example", "Found e-mail for 2:280/1"},
          Netmail("Joe Gate", "2:280/1", "Target: Import in netmail area"))},
    // SAVE and SAVEFROM
    {"save", "the whole address", "SAVE joe@x.org $SYS/\r\n", "Joe@X.org",
     {"Mail SAVE for Joe@X.org", "Target: Save statement"}},
    {"save", "not a part of it", "SAVE joe@x.org $SYS/\r\n", "bigjoe@x.org", ViaSmartHost("bigjoe@x.org")},
    {"save", "by sender", "SAVEFROM FAR.EXAMPLE $SYS/\r\n", "bob@x.org",
     {"Mail SAVEFROM for From: sender@far.example (Far Sender)", "Target: Save statement"}},
    {"save", "Reply-To is looked at first", "SAVEFROM far.example $SYS/\r\n", "bob@x.org",
     {"Mail SAVEFROM for Reply-To: other@far.example", "Target: Save statement"},
     [](CurrentMessage& m) { m.internet.replyToLine = "Reply-To: other@far.example"; }},
    {"save", "SAVEFROM listed first wins", "SAVEFROM far.example $SYS/\r\nSAVE bob@x.org $SYS/\r\n", "bob@x.org",
     {"Mail SAVEFROM for From: sender@far.example (Far Sender)", "Target: Save statement"}},
    {"save", "before BOUNCE", "BOUNCE joe \"No\"\r\nSAVE joe@x.org $SYS/\r\n", "joe@x.org",
     {"Mail SAVE for joe@x.org", "Target: Save statement"}},
    // BOUNCE and BOUNCEFROM
    {"bounce", "any part of the address", "BOUNCE joe \"Go away\"\r\n", "bigjoe@x.org",
     {"Mail BOUNCE for bigjoe@x.org", "Target: Mail bounce (Go away)"}},
    {"bounce", "by sender", "BOUNCEFROM sender@far \"Spam\"\r\n", "bob@x.org",
     {"Mail BOUNCEFROM for From: sender@far.example (Far Sender)", "Target: Mail bounce (Spam)"}},
    {"bounce", "list order decides between BOUNCE and BOUNCEFROM",
     "BOUNCEFROM far.example \"From rule\"\r\nBOUNCE bob \"To rule\"\r\n", "bob@x.org",
     {"Mail BOUNCEFROM for From: sender@far.example (Far Sender)", "Target: Mail bounce (From rule)"}},
    {"bounce", "the earliest of several fitting patterns",
     "BOUNCE x.org \"Second\"\r\nBOUNCE bob@ \"Third\"\r\nBOUNCEFROM nobody \"No\"\r\n", "bob@x.org",
     {"Mail BOUNCE for bob@x.org", "Target: Mail bounce (Second)"}},
    {"bounce", "before tunnels", "TUNNEL-FROM tun@x.org $SYS\r\nBOUNCE tun \"No tunnels\"\r\n", "tun@x.org",
     {"Mail BOUNCE for tun@x.org", "Target: Mail bounce (No tunnels)"}},
    // Tunnels and MAP-AREA
    {"tunnel", "mail tunnel in", "TUNNEL-FROM tun@x.org $SYS\r\n", "Tun@X.org",
     {"Detected Mail Tunnel traffic from Tun@X.org", "Target: Tunnel-in statement"}},
    {"tunnel", "before MAP-AREA", "MAP-AREA tun@x.org fido.test\r\nTUNNEL-FROM tun@x.org $SYS\r\n", "tun@x.org",
     {"Detected Mail Tunnel traffic from tun@x.org", "Target: Tunnel-in statement"}},
    {"maparea", "to news", "MAP-AREA news@x.org fido.test Approved: gate\r\n", "News@x.org",
     {"Mapping: News@x.org -> FIDO.TEST", "Target: News because of MAP-AREA"}},
    {"maparea", "area missing", "MAP-AREA news@x.org no.such\r\n", "news@x.org",
     Join({"Cannot find area record for MAP-AREA (news@x.org)"}, ViaSmartHost("news@x.org"))},
    // Mail for this system
    {"local", "NewsFix", "", "NEWSFIX@gate.example",
     {"Found e-mail for newsfix from sender@far.example", "Target: Newsfix"}},
    {"local", "a mailing list", "", "friends@gatesys",
     {"Found e-mail for mailing list \"friends\" from sender@far.example", "Target: Mailing list"}},
    {"local", "the list server", "", "listserver@GATE.EXAMPLE",
     {"Found e-mail for the listserver from sender@far.example", "Target: List Server"}},
    {"local", "SENDFILE", "SENDFILE files $SYS/ROUTE.TDB\r\n", "files@gate.example",
     {"SENDFILE (files) to sender@far.example", "Target: Sendfile"}},
    {"local", "anybody else is netmail at the gateway", "", "joe_sysop@gate.example",
     Netmail("Joe sysop", "2:280/1", "Target: Import in netmail area")},
    {"local", "a point user by SysOp name", "", "john_SMITH@gate.example",
     Netmail("John SMITH", "2:280/1.9", "Target: Fido style user")},
    // Domain routes
    {"domain", "a sub-domain of a UUCP user", "", "bob@a.b.example.org",
     {"Routing e-mail for bob@a.b.example.org via uunet", "Target: Outgoing Mail"}},
    {"domain", "the dot pattern needs a dot", "", "bob@xexample.org", ViaSmartHost("bob@xexample.org")},
    {"domain", "an SMTP interface", "", "bob@MAIL.example.com",
     {"Routing e-mail for bob@MAIL.example.com via smtp1", "Target: Outgoing Mail"}},
    {"domain", "a bang path through this system", "", "gatesys!uunet!bob",
     {"Routing e-mail for bob@uunet via uunet", "Target: Outgoing Mail"}},
    {"domain", "star pattern: length and tail only", "ROUTE-UUCP smtp1 *.star.org\r\n", "bob@xystar.org",
     {"Routing e-mail for bob@xystar.org via smtp1", "Target: Outgoing Mail"}},
    {"domain", "star pattern: too short", "ROUTE-UUCP smtp1 *.star.org\r\n", "bob@xstar.org",
     ViaSmartHost("bob@xstar.org")},
    {"domain", "a point of a downlink needs a point route", "", "joe@P7.node.fido.test",
     {"Found e-mail for point 7 of node 2:282/3", "Bouncing mail for 2:282/3.7",
      "Target: Mail bounce (Reason: Unable to transport message to 2:282/3.7)"}},
    {"domain", "a point of a downlink with a point route", "ROUTE-FIDO 2:282/3 2:282/3.*\r\n",
     "joe@p7.node.fido.test",
     Join({"Found e-mail for point 7 of node 2:282/3"},
          Join(Netmail("Joe", "2:282/3.7", "| Routed netmail msg for \"Joe\"%2:282/3.7 via 2:282/3"),
               {"Target: To .PKT file for Fido user 2:282/3"}))},
    {"domain", "a point number beyond 16 bits", "ROUTE-FIDO 2:282/3 2:282/3.*\r\n", "joe@p65537.node.fido.test",
     ViaSmartHost("joe@p65537.node.fido.test")},
    // FTN hosts in front of a system domain
    {"ftnhost", "full form", "ROUTE-FIDO 2:280/2 2:280/5.*\r\n", "John.Smith@p3.f5.n280.z2.gate.example",
     Join({"Found e-mail for 2:280/5.3"},
          Join(Netmail("John.Smith", "2:280/5.3", "| Routed netmail msg for \"John.Smith\"%2:280/5.3 via 2:280/2"),
               {"Target: To .PKT file for Fido user 2:280/2"}))},
    {"ftnhost", "short form takes the gateway's net and zone", "", "joe@F2.gate.example",
     Join(Join({"Found e-mail for 2:280/2"},
               Netmail("Joe", "2:280/2", "| Routed netmail msg for \"Joe\"%2:280/2 via 2:280/2")),
          {"Target: To .PKT file for Fido user 2:280/2"})},
    {"ftnhost", "a foreign letter is undeliverable", "", "joe@q1.f5.gate.example",
     Join({"Found undeliverable mail for joe@q1.f5.gate.example", "| Writing to netmail area"},
          Netmail("Joe", "2:280/1", "Target: Import in netmail area"))},
    {"ftnhost", "a node number beyond 16 bits is undeliverable", "", "joe@f65537.gate.example",
     Join({"Found undeliverable mail for joe@f65537.gate.example", "| Writing to netmail area"},
          Netmail("Joe", "2:280/1", "Target: Import in netmail area"))},
    {"ftnhost", "undeliverable bounced", "", "joe@q1.gate.example",
     {"Found undeliverable mail for joe@q1.gate.example", "| Bouncing message to sender (sender@far.example)",
      "Target: Mail bounce (*** Error: cannot find language line 102)"},
     [](CurrentMessage&) { Config().record.SetByte(cfg::UndeliverableMail, 1); }},
    {"ftnhost", "a system domain inside a host counts", "", "joe@f2.gate.examplex",
     Join(Join({"Found e-mail for 2:280/2"},
               Netmail("Joe", "2:280/2", "| Routed netmail msg for \"Joe\"%2:280/2 via 2:280/2")),
          {"Target: To .PKT file for Fido user 2:280/2"})},
    // The smart host
    {"smarthost", "not in the user base", "", "bob@x.org",
     {"[UsenetRouteMail] Serious config error! Smarthost not in UserBase!", "Target: Eh..."},
     [](CurrentMessage&) { Config().record.SetText(cfg::SmartHost, "nosuch"); }},
    {"smarthost", "none configured", "", "bob@x.org",
     {"Unable to transport e-mail message, originating from smart host",
      "Target: Mail bounce (Reason: System unknown)"},
     [](CurrentMessage&) { Config().record.SetText(cfg::SmartHost, ""); }},
    {"smarthost", "never back to where it came from", "", "bob@x.org",
     {"Unable to transport e-mail message, originating from smart host",
      "Target: Mail bounce (Reason: System unknown)"},
     [](CurrentMessage& m) { m.internet.arrivedFrom = "UUNET"; }},
    {"smarthost", "from another neighbour", "", "bob@x.org", ViaSmartHost("bob@x.org"),
     [](CurrentMessage& m) { m.internet.arrivedFrom = "smtp1"; }},
};

// googletest finds this through argument lookup and prints "step: name" for a failing row instead
// of raw bytes.
void PrintTo(const EmailCase& c, std::ostream* os) { *os << c.step << ": " << c.name; }

class EmailGolden : public test::EmailTest, public ::testing::WithParamInterface<EmailCase> {};

// Every row rebuilds the whole system, so rows never depend on each other.
TEST_P(EmailGolden, LogsTheDecision) {
  const EmailCase& c = GetParam();
  // The users and the area are added before the route file is written.
  EmailSystem();
  WriteRoute(c.route);
  // Builds the tables and reads the area index again, so MAP-AREA can find FIDO.TEST.
  BuildAll();
  NewEmail(c.to);
  // The setup runs on the fresh e-mail, after the tables are built.
  if (c.setup) c.setup(Msg());
  UsenetRouteMail();
  // The whole log is compared, so an extra, missing or reordered line fails the row.
  EXPECT_EQ(Lines(), c.log);
}

// Each test name joins step and case name through CaseName, and googletest rejects two rows that
// end up with the same name.
INSTANTIATE_TEST_SUITE_P(Steps, EmailGolden, ::testing::ValuesIn(kCases), [](const auto& info) {
  return test::CaseName(std::string(info.param.step) + "_" + info.param.name);
});

}  // namespace
}  // namespace korv
