// The e-mail side beyond single decisions: the envelope repair, a gated netmail from netmail
// routing to its last line, and the address forms the routers and translations share.
#include <gtest/gtest.h>

#include "routing/email.h"
#include "routing/ftnroute.h"
#include "routing/mailaddress.h"
#include "routing/netmail.h"
#include "runtime/ftnserial.h"
#include "tests/routing/email_fixture.h"

namespace korv {
namespace {

using EmailRouting = test::EmailTest;

// With no Apparently-To: header to draw on, the bare name gets the first system domain, here
// gate.example; the mail is then translated to netmail with the underscore turned into a blank
// ("Joe sysop") and imported.
TEST_F(EmailRouting, IncompleteAddressGetsTheFirstSystemDomain) {
  EmailSystem();
  BuildAll();
  NewEmail("joe_sysop");
  FixIncompleteToAddress();
  UsenetRouteMail();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Incomplete to-address and nothing found in headers",
                         "| Adding 1st system domain: joe_sysop -> joe_sysop@gate.example",
                         "Translating Mail -> Netmail", "| Netmail: From: \"Far Sender\"%2:280/1",
                         "|            To: \"Joe sysop\"%2:280/1", "Target: Import in netmail area"}));
}

TEST_F(EmailRouting, IncompleteAddressTakenFromApparentlyTo) {
  EmailSystem();
  BuildAll();
  NewEmail("joe");
  // The address is taken as written, upper-case local part included, as the envelope check below
  // shows.
  Msg().internet.apparentlyToLine = "Apparently-To: Joe Far <JOE@far.example>";
  // With the From: line emptied, the repair fills it from the extra from line, renamed to "From:"
  // (see the last check).
  Msg().internet.fromLine = "";
  Msg().internet.extraFromLine = "X-Original-From: Extra From <x@y.example>";
  FixIncompleteToAddress();
  EXPECT_EQ(Msg().internet.envelopeTo, "JOE@far.example");
  EXPECT_EQ(Msg().internet.toLine, "To: Joe Far <JOE@far.example>");
  EXPECT_EQ(Msg().internet.fromLine, "From: Extra From <x@y.example>");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Fixing incomplete to-address using Apparently-To:",
                                               "| joe -> JOE@far.example"}));
}

// Only a bare local name counts as incomplete: an @ address, a bang path and an empty address stay
// as they are, and news is never repaired. None of these cases writes a log line.
TEST_F(EmailRouting, CompleteAddressesAndNewsAreLeftAlone) {
  EmailSystem();
  BuildAll();
  for (const char* to : {"joe@x.org", "host!joe", ""}) {
    NewEmail(to);
    FixIncompleteToAddress();
    EXPECT_EQ(Msg().internet.envelopeTo, to);
  }
  NewEmail("joe");
  // A bare name again, but as news, so the repair passes it by.
  Msg().internetKind = kNews;
  FixIncompleteToAddress();
  EXPECT_EQ(Msg().internet.envelopeTo, "joe");
  EXPECT_TRUE(Lines().empty());
}

// A netmail to the gateway user carries the real recipient on a "to:" line in its body. The sender
// is translated to a domain address built from its FTN parts under gate.example, and the mail is
// routed via uunet.
TEST_F(EmailRouting, GatedNetmailReachesItsTarget) {
  EmailSystem();
  BuildAll();
  FtnSetSerial(0x1000);
  // Sender 2:280/2 "Al", recipient "UUCP" at 2:280/1, as the log lines below show.
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("2:280/1"), "Al", "UUCP", "Subject");
  // Blanks after "to:" are allowed before the address.
  MsgsAddText(kBodyLine, "to:   bob@example.org");
  MsgsAddText(kBodyLine, "Hello Bob.");
  RouteNetmail();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Gating netmail for bob@example.org to mail",
                         "| Translation: \"Al\"%2:280/2 -> Al@f2.n280.z2.gate.example",
                         "| Mail: Main to = bob@example.org",
                         "|   From: Al@f2.n280.z2.gate.example (Al)", "|   To: bob@example.org",
                         "|   Organization: Another Korvane site !", "Routing e-mail for bob@example.org via uunet",
                         "Target: Outgoing Mail"}));
  EXPECT_EQ(Msg().internet.viaSystem, "uunet");
  // The "to:" line has been taken out of the body, so the greeting is now the first line, ending
  // in CR.
  EXPECT_EQ(Msg().body[0], "Hello Bob.\r");
}

// Without a "to:" line there is no recipient, so the netmail goes back to its sender's own system.
// The reason is pinned exactly as the router writes it here.
TEST_F(EmailRouting, GatedNetmailWithoutToLineIsBounced) {
  EmailSystem();
  BuildAll();
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("2:280/1"), "Al", "UUCP", "Subject");
  MsgsAddText(kBodyLine, "Hello Bob.");
  RouteNetmail();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Bouncing netmail for \"UUCP\"%2:280/1", "|   back to \"Al\"%2:280/2",
                         "|   Reason: *** Error: cannot find language line 108",
                         "| Routed netmail msg for \"Al\"%2:280/2 via 2:280/2",
                         "Target: To .PKT file for Fido user 2:280/2"}));
}

// One address with the style, domain and user that SplitMailAddress must return for it.
struct SplitCase {
  const char* address;
  uint8_t style;
  const char* domain;
  const char* user;
};

TEST(MailAddress, Split) {
  // "a%b@c" joins the part after % to the host, giving b.c. In a bang path the last hop containing
  // a dot makes it domain style. "x!y@host" is read as host!x!y. In a source route, the domain is
  // the final @ host if there is one, otherwise the first hop. A lone "!" or "@" gives empty
  // parts.
  const SplitCase cases[] = {
      {"joe", kLocalStyle, "", "joe"},
      {"joe@x.org", kDomainStyle, "x.org", "joe"},
      {"a%b@c", kDomainStyle, "b.c", "a"},
      {"host!joe", kBangStyle, "host", "joe"},
      {"a!b.org!joe", kDomainStyle, "b.org", "joe"},
      {"x!y@host", kBangStyle, "x", "y"},  // host!x!y
      {"joe%x.org", kDomainStyle, "x.org", "joe"},
      {"@a,@b:user@c", kBangStyle, "c", "user"},
      {"@a:user", kBangStyle, "a", "user"},
      {"@a:@b:user@c", kBangStyle, "c", "user"},
      {"!", kBangStyle, "", ""},
      {"@", kLocalStyle, "", ""},
  };
  for (const SplitCase& c : cases) {
    const MailParts p = SplitMailAddress(c.address);
    EXPECT_EQ(p.style, c.style) << c.address;
    EXPECT_EQ(p.domain, c.domain) << c.address;
    EXPECT_EQ(p.user, c.user) << c.address;
  }
}

// A source route of thousands of hops (found by fuzz_texts) once recursed until the stack ran out.
TEST(MailAddress, SplitEndsOnHostileSourceRoute) {
  std::string route;
  // 30000 hops make a 90000-character route in front of u@h.
  for (int i = 0; i < 30000; ++i) route += "@a:";
  const MailParts p = SplitMailAddress(route + "u@h");
  // Only the kind of result is checked (some domain, not local style), not which hop becomes the
  // domain.
  EXPECT_NE(p.style, kLocalStyle);
  EXPECT_FALSE(p.domain.empty());
}

TEST(MailAddress, Extract) {
  // Blanks are trimmed, angle brackets and a parenthesised name are dropped, and a bare address
  // after a bracketed one wins. An unclosed bracket still yields the text after it.
  const std::pair<const char*, const char*> cases[] = {
      {"  joe@x.org  ", "joe@x.org"},
      {"<joe@x.org>", "joe@x.org"},
      {"<joe@x.org> (Joe)", "joe@x.org"},
      {"<joe@x.org> other@y", "other@y"},
      {"Joe Smith <joe@x.org>", "joe@x.org"},
      {"joe@x.org (Joe Smith)", "joe@x.org"},
      {"Joe <joe@x.org", "joe@x.org"},
      {"<open", "open"},
      {"", ""},
  };
  for (const auto& [value, address] : cases) EXPECT_EQ(ExtractMailAddress(value), address) << value;
}

TEST_F(EmailRouting, FtnHostsBothWays) {
  ConfigRecord& c = Config().record;
  // Each part becomes a letter-prefixed label followed by the separator, point first and zone
  // last. A node without a point has no p label.
  EXPECT_EQ(FtnToDomainHost(FtnStrToAddr("2:280/5.3"), "."), "p3.f5.n280.z2.");
  EXPECT_EQ(FtnToDomainHost(FtnStrToAddr("2:280/5"), "."), "f5.n280.z2.");
  // With SmallAddresses set, parts matching 2:280/1 are left out: the zone and net for 2:280, node
  // 1 and point 0. So 2:280/1 itself becomes an empty host.
  c.SetByte(cfg::SmallAddresses, 1);
  EXPECT_EQ(FtnToDomainHost(FtnStrToAddr("2:280/5.3"), "."), "p3.f5.");
  EXPECT_EQ(FtnToDomainHost(FtnStrToAddr("1:281/1"), "."), "n281.z1.");
  EXPECT_EQ(FtnToDomainHost(FtnStrToAddr("2:280/1"), "."), "");
  const std::pair<const char*, const char*> parses[] = {
      {"p3.f5.n280.z2", "2:280/5.3"}, {"F5", "2:280/5"}, {"n1-f2", "2:1/2"}, {"p7", "2:280/1.7"},
      {"z0.n0.f0", ""},  // all zero
      {"q1.f5", ""}, {"f", ""}, {"f65536", ""}, {"p99999999999", ""}};
  for (const auto& [host, address] : parses) {
    FtnAddress a;
    const bool ok = DomainHostToFtn(host, a);
    // An empty expected address marks a host that must be refused.
    EXPECT_EQ(ok, *address != '\0') << host;
    if (ok) {
      EXPECT_EQ(FtnAddrToStr(a), address) << host;
    }
  }
}

TEST_F(EmailRouting, NameToLocalPart) {
  // AsciiConversion is indexed by the character minus 128, so 0x84 sits at entry 4 and maps to
  // 'a'.
  Config().record.SetByte(cfg::AsciiConversion + (0x84 - 128), 'a');
  // An entry of 0 is a control character, so 0x81 is not converted but becomes '_' like DEL.
  Config().record.SetByte(cfg::AsciiConversion + (0x81 - 128), 0);
  EXPECT_EQ(NameToLocalPart("John Smith  ", true), "John_Smith");
  EXPECT_EQ(NameToLocalPart("John Smith  ", false), "John Smith");
  // The parenthesised part is dropped, and the blank before it still becomes '_'.
  EXPECT_EQ(NameToLocalPart("Joe (home)", true), "Joe_");
  EXPECT_EQ(NameToLocalPart("J\x84rg", true), "Jarg");
  // DEL has no table entry, and a table entry that is a control character is not used.
  EXPECT_EQ(NameToLocalPart("a\x7F" "b\x81", true), "a_b_");
}

}  // namespace
}  // namespace korv
