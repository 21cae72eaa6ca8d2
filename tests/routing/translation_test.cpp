// The two translations: a netmail made into an e-mail and an e-mail made into a netmail, each
// compared field by field with the expected message; and the texts they convert.
#include <gtest/gtest.h>

#include "core/crc32.h"
#include "core/text.h"
#include "routing/ftnroute.h"
#include "routing/mail2netmail.h"
#include "routing/mailaddress.h"
#include "routing/netmail2mail.h"
#include "runtime/ftnserial.h"
#include "tests/routing/email_fixture.h"
#include "tests/support/case_name.h"

namespace korv {
namespace {

using Setup = void (*)(test::EmailTest&);

// The lines of a list without carriage returns, ^A shown as "^A".
std::vector<std::string> Shown(const LineList& list) {
  // All trailing carriage returns are removed, and a leading 0x01 byte is written as "^A", so
  // kludge lines can be compared with readable text.
  std::vector<std::string> out;
  for (std::string line : list) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('\x01')) line = "^A" + line.substr(1);
    out.push_back(line);
  }
  return out;
}

// This forward declaration lets each case's setup function take the fixture itself.
class ToMail;
using ToMailSetup = void (*)(ToMail&);

// The first fields are inputs: the sender's address and name, the MSGID text, the subject and the
// body lines. The next fields are the expected From, Message-ID and Subject lines and the expected
// output body. The setup is optional, and the expected In-Reply-To line is empty by default.
struct ToMailCase {
  const char* name;
  const char* from;
  const char* fromName;
  const char* msgId;
  const char* subject;
  std::vector<std::string> bodyIn;
  const char* fromLine;
  const char* messageId;
  const char* subjectLine;
  std::vector<std::string> bodyOut;
  ToMailSetup setup = nullptr;
  const char* inReplyTo = "";
};

class ToMail : public test::EmailTest, public ::testing::WithParamInterface<ToMailCase> {
 public:
  // This makes the protected WriteRoute, and sys below it, available to the setup lambdas, which
  // only receive the fixture.
  void WriteRouteText(const std::string& text) { WriteRoute(text); }
  using test::EmailTest::sys;
};

// These are 100 characters with no blank. With the default wrap the line splits into 72 and 28
// characters, and with line wrap 0 it splits into 50 and 50.
const std::string k100(100, 'x');

// Every body starts with a TO: line, written as "TO:", "to:" or "To:". None of them appears in the
// expected output body.
const ToMailCase kToMail[] = {
    {"sender without user record", "2:280/5.3", "John Smith", "2:280/1 1a2b3c4d", "Hi", {"TO: bob@x.org", "Hello."},
     "From: John_Smith@p3.f5.n280.z2.gate.example (John Smith)",
     "Message-ID: <kvcid$2$g280$h1$j1a2b3c4d@gate.example>", "Subject: Hi", {"Hello."}},
    {"a Message-ID wrapped into the MSGID comes back", "2:280/2", "Al", "kvmid$<abc@far.example> 1234abcd", "Hi",
     {"To: bob@x.org"}, "From: Al@f2.n280.z2.gate.example (Al)", "Message-ID: <abc@far.example>", "Subject: Hi", {}},
    {"reply kludge", "2:280/2", "Al", "2:280/2 0000beef", "Re: Hi", {"to: bob@x.org", "Yes."},
     "From: Al@f2.n280.z2.gate.example (Al)", "Message-ID: <kvcid$2$g280$h2$j0000beef@gate.example>",
     "Subject: Re: Hi", {"Yes."},
     [](ToMail&) { Msg().replyText = "2:280/1@fidonet 1a2b"; },
     "In-Reply-To: <kvcid$2$g280$h1$kfidonet$j1a2b@gate.example>"},
    {"control characters never reach a header", "2:280/2", "Evil\r\nBcc: x@y", "2:280/2 1\r\nBcc: z", "Hi\r\nBcc: victim@x.org",
     {"TO: bob@x.org"}, "From: Evil  Bcc:_x@y@f2.n280.z2.gate.example (Evil  Bcc: x@y)",
     "Message-ID: <kvcid$2$g280$h2$j1$j$jBcc$g$jz@gate.example>", "Subject: Hi  Bcc: victim@x.org", {}},
    {"a long line without blanks", "2:280/2", "Al", "2:280/2 1", "Hi", {"TO: bob@x.org", k100},
     "From: Al@f2.n280.z2.gate.example (Al)", "Message-ID: <kvcid$2$g280$h2$j1@gate.example>", "Subject: Hi",
     {k100.substr(0, 72), k100.substr(72)}},
    {"line wrap 0 is taken as 50", "2:280/2", "Al", "2:280/2 1", "Hi", {"TO: bob@x.org", k100},
     "From: Al@f2.n280.z2.gate.example (Al)", "Message-ID: <kvcid$2$g280$h2$j1@gate.example>", "Subject: Hi",
     {k100.substr(0, 50), k100.substr(50)}, [](ToMail&) { Config().record.SetByte(cfg::LineWrap, 0); }},
    {"words are wrapped at a blank", "2:280/2", "Al", "2:280/2 1", "Hi",
     {"TO: bob@x.org", std::string(60, 'a') + " " + std::string(20, 'b') + "\rshort"},
     "From: Al@f2.n280.z2.gate.example (Al)", "Message-ID: <kvcid$2$g280$h2$j1@gate.example>", "Subject: Hi",
     {std::string(60, 'a'), std::string(20, 'b'), "short"}},
    {"characters above 127 through the table", "2:280/2", "Al", "2:280/2 1", "Hi", {"TO: bob@x.org", "J\x84rg"},
     "From: Al@f2.n280.z2.gate.example (Al)", "Message-ID: <kvcid$2$g280$h2$j1@gate.example>", "Subject: Hi",
     {"Jarg"}, [](ToMail&) { Config().record.SetByte(cfg::AsciiConversion + 4, 'a'); }},
    {"reverse MAP-UUCP", "2:280/2", "Al", "2:280/2 1", "Hi", {"TO: bob@x.org"}, "From: al@uunet.example (Al)",
     "Message-ID: <kvcid$2$g280$h2$j1@gate.example>", "Subject: Hi", {},
     [](ToMail& t) {
       t.WriteRouteText("MAP-UUCP al@uunet.example \"Al\"%2:280/2\r\n");
     }},
    {"a point of ours with a user record", "2:280/1.7", "Pete", "2:280/1.7 1", "Hi", {"TO: bob@x.org"},
     "From: Pete@p7.f1.n280.z2.gate.example (Pete)",
     "Message-ID: <kvcid$2$g280$h1$i7$j1@gate.example>", "Subject: Hi", {}},
    {"a point of a user with a domain", "2:282/3.4", "Pat", "2:282/3.4 1", "Hi", {"TO: bob@x.org"},
     "From: Pat@p4.node.fido.test (Pat)", "Message-ID: <kvcid$2$g282$h3$i4$j1@gate.example>", "Subject: Hi", {}},
    {"signature", "2:280/2", "Al", "2:280/2 1", "Hi", {"TO: bob@x.org", "Hello."},
     "From: Al@f2.n280.z2.gate.example (Al)", "Message-ID: <kvcid$2$g280$h2$j1@gate.example>", "Subject: Hi",
     {"Hello.", "", "-- ", "Al of node 2"},
     [](ToMail& t) {
       // The signature file goes into the system directory and ROUTE.TDB names it through $SYS.
       // The expected body adds a blank line, then "-- ", then the file's line.
       t.sys.Write("AL.SIG", "Al of node 2\r\n");
       t.WriteRouteText("SIGNATURE $SYS/AL.SIG 2:280/2\r\n");
     }},
};


// This makes gtest print the case's name instead of a dump of its bytes.
void PrintTo(const ToMailCase& c, std::ostream* os) { *os << c.name; }

TEST_P(ToMail, MakesTheMessage) {
  const ToMailCase& c = GetParam();
  EmailSystem();
  // The netmail goes to our own AKA, 2:280/1, and is addressed to the name "UUCP".
  NewNetmail(true, FtnStrToAddr(c.from), FtnStrToAddr("2:280/1"), c.fromName, "UUCP", c.subject);
  Msg().msgIdText = c.msgId;
  // The setup runs before BuildAll, so any ROUTE.TDB text or configuration it writes is already in
  // place when the tables are built.
  if (c.setup) c.setup(*this);
  BuildAll();
  for (const std::string& line : c.bodyIn) MsgsAddText(kBodyLine, line);
  // This is an ASSERT so the field checks below never run on a message that failed to translate.
  ASSERT_TRUE(TranslateNetmail2Mail(""));
  const InternetFields& f = Msg().internet;
  EXPECT_EQ(f.fromLine, c.fromLine);
  EXPECT_EQ(f.messageIdLine, c.messageId);
  EXPECT_EQ(f.subjectLine, c.subjectLine);
  EXPECT_EQ(f.inReplyToLine, c.inReplyTo);
  EXPECT_EQ(Shown(Msg().body), c.bodyOut);
  EXPECT_EQ(Msg().internetKind, kEmail);
}

// CaseName turns each free-text case name into a name gtest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, ToMail, ::testing::ValuesIn(kToMail), [](const auto& info) {
  return test::CaseName(info.param.name);
});

using Translation = test::EmailTest;

TEST_F(Translation, TheWholeHeaderOfAGatedNetmail) {
  EmailSystem();
  BuildAll();
  // The serial is set, one value is drawn to learn its text, and the serial is set again.
  // Translation then draws that same value for the "none_" Message-ID, which is made because the
  // netmail has no MSGID.
  FtnSetSerial(0x1000);
  const std::string serial = FtnNextSerial();
  FtnSetSerial(0x1000);
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("2:280/1"), "Al", "UUCP", "Hi");
  MsgsAddText(kBodyLine, "TO: bob@x.org");
  ASSERT_TRUE(TranslateNetmail2Mail(""));
  // The day, date and time come from the pinned clock. The last empty line closes the header.
  EXPECT_EQ(Shown(Msg().headers), (std::vector<std::string>{
                                      "From gate.example!f2.n280.z2.gate.example!Al Sun, 13 Dec 26 10:30:15 +0100",
                                      "Received: by gate.example (Korvane 0.92 gamma)",
                                      "          via FTN; Sun, 13 Dec 26 10:30:15 +0100",
                                      "          for bob@x.org",
                                      "Date: Sun, 13 Dec 26 10:30:15 +0100",
                                      "From: Al@f2.n280.z2.gate.example (Al)",
                                      "Message-ID: <none_" + serial + "@gate.example>",
                                      "To: bob@x.org",
                                      "Subject: Hi",
                                      "Organization: Another Korvane site !",
                                      ""}));
  // The envelope recipient is taken from the body's TO: line.
  EXPECT_EQ(Msg().internet.envelopeTo, "bob@x.org");
}

TEST_F(Translation, NetmailWithEmptyToLineIsBounced) {
  EmailSystem();
  BuildAll();
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("2:280/1"), "Al", "UUCP", "Hi");
  MsgsAddText(kBodyLine, "TO:   ");
  EXPECT_FALSE(TranslateNetmail2Mail(""));
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "| TO: line is missing a domain-style address (user@domain)");
  EXPECT_EQ(lines[3], "|   Reason: *** Error: cannot find language line 109");
}

TEST_F(Translation, NetmailWithoutBody) {
  EmailSystem();
  BuildAll();
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("2:280/1"), "Al", "UUCP", "Hi");
  // A netmail with no body fails, and exactly one log line is written.
  EXPECT_FALSE(TranslateNetmail2Mail(""));
  EXPECT_EQ(Lines(), std::vector<std::string>{"[TranslateNetmail2Mail] Stuck reading first line. REPORT PLEASE!"});
}

struct ToNetmailCase {
  const char* name;
  const char* destination;
  const char* user;
  const char* fromName;
  const char* toName;
  const char* subject;
  const char* date;
  // These are the expected kludges that follow the INTL line, which the test builds itself.
  std::vector<std::string> kludges;  // after INTL
  std::vector<std::string> body;
  Setup setup = nullptr;
};

// The CRC-32 starts from 0xFFFFFFFF, is written out by HexLong and is then upper-cased. This gives
// the serial the cases expect for a Message-ID that is turned into a MSGID.
std::string UpperCrcOf(std::string_view s) { return UpperText(HexLong(Crc32Update(0xFFFFFFFFu, s.data(), s.size()))); }

const std::string kAbcMsgId = "^AMSGID: 2:280/1 " + UpperCrcOf("<abc@far.example>");
// This is longer than a from-name can hold. The case expects its first 32 characters followed by
// "...", with the full address moved into a "Message sender:" line at the top of the body.
const char kLongSender[] = "a-very-long-sender-name-12345@far.example.com";

const ToNetmailCase kToNetmail[] = {
    {"full names", "2:280/1", "joe_sysop", "Far Sender", "Joe sysop", "Hello there", "09 Oct 96  09:05:00",
     {kAbcMsgId, "^APID: Korvane 0.92/g"}, {"Hello."}},
    {"name before the address", "2:280/1", "joe", "Jean", "Joe", "Hello there", "09 Oct 96  09:05:00",
     {kAbcMsgId, "^APID: Korvane 0.92/g"}, {"Hello."},
     [](test::EmailTest&) { Msg().internet.fromLine = "From: jp@far.example (Jean-Pierre Dupont)"; }},
    {"e-mail address as from-name, long", "2:280/1", "joe", "a-very-long-sender-name-12345@fa...", "Joe",
     "Hello there", "09 Oct 96  09:05:00", {kAbcMsgId, "^APID: Korvane 0.92/g"},
     {"", std::string("Message sender: ") + kLongSender, "", "Hello."},
     [](test::EmailTest&) {
       // Style 0 takes the sender's e-mail address as the Fido from-name.
       Config().record.SetByte(cfg::FidoFromStyle, 0);
       Msg().internet.fromLine = std::string("From: ") + kLongSender;
     }},
    {"a Message-ID made from a MSGID comes back", "2:280/1", "joe", "Far Sender", "Joe", "Hello there",
     "09 Oct 96  09:05:00", {"^AMSGID: 2:280/1 1a2b3c4d", "^APID: Korvane 0.92/g"}, {"Hello."},
     [](test::EmailTest&) {
       // A Message-ID that was made from a MSGID becomes that MSGID again, instead of a new one
       // built from a CRC.
       Msg().internet.messageIdLine = "Message-ID: <kvcid$2$g280$h1$j1a2b3c4d@gate.example>";
     }},
    {"reply, a year of four digits and (was", "2:280/1", "joe", "Far Sender", "Joe", "Re: Plans",
     "03 Mar 25  14:05:00",
     {kAbcMsgId, "^AREPLY: 2:280/1 " + UpperCrcOf("<x1@far.example>"), "^APID: Korvane 0.92/g"}, {"Hello."},
     [](test::EmailTest&) {
       // The "(was: ...)" part is removed from the subject. The four-digit year 2025 becomes "25",
       // and In-Reply-To becomes a REPLY kludge built from its CRC.
       Msg().internet.subjectLine = "Subject: Re: Plans (was: Old plans)";
       Msg().internet.dateLine = "Date: Mon, 3 Mar 2025 14:05:00 +0000";
       Msg().internet.inReplyToLine = "In-Reply-To: <x1@far.example>";
     }},
    {"no Date line: now", "2:280/1", "joe", "Far Sender", "Joe", "Hello there", "13 Dec 26  10:30:15",
     {kAbcMsgId, "^APID: Korvane 0.92/g"}, {"Hello."}, [](test::EmailTest&) { Msg().internet.dateLine = ""; }},
    {"FSC-35 reply kludges", "2:280/1", "joe", "Far Sender", "Joe", "Hello there", "09 Oct 96  09:05:00",
     {kAbcMsgId, "^AREPLYTO 2:280/1 UUCP", "^AREPLYADDR other@far.example", "^AREPLYALSO s@far.example",
      "^AREPLYALSO sender@far.example", "^APID: Korvane 0.92/g"},
     {"Hello."},
     [](test::EmailTest&) {
       // With the flag set, REPLYTO points at our AKA with the name UUCP. REPLYADDR comes from
       // Reply-To, and REPLYALSO comes from Sender and then from the sender's own address.
       Config().record.SetByte(cfg::Fsc35Kludges, 1);
       Msg().internet.replyToLine = "Reply-To: other@far.example";
       Msg().internet.senderLine = "Sender: s@far.example";
     }},
    {"copied headers", "2:280/1", "joe", "Far Sender", "Joe", "Hello there", "09 Oct 96  09:05:00",
     {kAbcMsgId, "^APID: Korvane 0.92/g", "^AX-Mailer: Mutt"}, {"Organization: Far Org", "", "Hello."},
     [](test::EmailTest&) {
       // Header names match without regard to case. Target 1 turns "X-Mailer:   Mutt" into a
       // kludge with the extra blanks dropped. Target 2 moves the Organization line into the body,
       // ahead of a blank line.
       ConfigRecord& c = Config().record;
       c.SetText(cfg::CopyHeaderName(1), "x-mailer:");
       c.SetByte(cfg::CopyHeaderTarget(1), 1);
       c.SetText(cfg::CopyHeaderName(2), "Organization:");
       c.SetByte(cfg::CopyHeaderTarget(2), 2);
       MsgsAddText(kHeaderLine, "X-Mailer:   Mutt");
       MsgsAddText(kHeaderLine, "Organization: Far Org");
     }},
};

class ToNetmail : public test::EmailTest, public ::testing::WithParamInterface<ToNetmailCase> {};

void PrintTo(const ToNetmailCase& c, std::ostream* os) { *os << c.name; }

TEST_P(ToNetmail, MakesTheMessage) {
  const ToNetmailCase& c = GetParam();
  EmailSystem();
  BuildAll();
  // The e-mail is made first so that each setup can overwrite its fields before translation.
  NewEmail("x@gate.example");
  if (c.setup) c.setup(*this);
  ASSERT_TRUE(TranslateMail2Netmail(FtnStrToAddr(c.destination), ReplyAddress(), c.user));
  const CurrentMessage& m = Msg();
  EXPECT_EQ(m.fromName, c.fromName);
  EXPECT_EQ(m.toName, c.toName);
  EXPECT_EQ(m.subject, c.subject);
  EXPECT_EQ(m.date, c.date);
  // The expected INTL line holds the three-part destination and then our AKA 2:280/1.
  std::vector<std::string> kludges = {"^AINTL " + FtnAddr3DToStr(FtnStrToAddr(c.destination)) + " 2:280/1"};
  kludges.insert(kludges.end(), c.kludges.begin(), c.kludges.end());
  EXPECT_EQ(Shown(m.kludges), kludges);
  EXPECT_EQ(Shown(m.body), c.body);
  // A translated netmail keeps no Internet header lines, and its kind changes.
  EXPECT_TRUE(m.headers.Empty());
  EXPECT_EQ(m.kind, kTranslatedNetmail);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToNetmail, ::testing::ValuesIn(kToNetmail), [](const auto& info) {
  return test::CaseName(info.param.name);
});

// The weekday is worked out from the date: 14 Oct 96 gives Mon. An unknown month is copied
// through, logged, and given Sunday. A text as short as "ab" logs errors for its day, year and
// empty month, and each result ends in "+0100".
TEST_F(Translation, FtsDatesToRfc) {
  const std::pair<const char*, const char*> cases[] = {
      {"14 Oct 96  10:14:00", "Mon, 14 Oct 96 10:14:00 +0100"},
      {"01 Jan 05  00:00:00", "Sat, 01 Jan 05 00:00:00 +0100"},
      {"29 Feb 24  12:00:00", "Thu, 29 Feb 24 12:00:00 +0100"},
      {"13 Xyz 26  10:00:00", "Sun, 13 Xyz 26 10:00:00 +0100"},
      {"ab", "Sun, ab +0100"},
  };
  for (const auto& [fts, rfc] : cases) EXPECT_EQ(Fido2UsenetDate(fts), rfc) << fts;
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[MonthString2Nr] Cannot handle \"Xyz\", assuming Sunday",
                                               "[Fido2UsenetDate] Error getting day from \"ab\"",
                                               "[Fido2UsenetDate] Error getting year from \"ab\"",
                                               "[MonthString2Nr] Cannot handle \"\", assuming Sunday"}));
}

// The day is padded to two digits and a four-digit year is cut to two. Missing seconds become
// ":00" and single-digit fields are padded. Text with no time is returned as it is, and an empty
// Date gives an empty string.
TEST(MailTexts, RfcDatesToFts) {
  const std::pair<const char*, const char*> cases[] = {
      {"Date: Wed, 9 Oct 1996 9:05:00 +0100", "09 Oct 96  09:05:00"},
      {"Date: Mon, 3 Mar 2025 14:05:00 +0000", "03 Mar 25  14:05:00"},
      {"Date: 14 Oct 2000 10:14 GMT", "14 Oct 00  10:14:00"},
      {"Date: Tue, 1 Jan 2030 1:2:3 +0200", "01 Jan 30  01:02:03"},
      {"Date: no time here", "no time here"},
      {"Date:", ""},
  };
  for (const auto& [rfc, fts] : cases) EXPECT_EQ(RfcToFtnDate(rfc), fts) << rfc;
}

// n is the length of the header name with its colon, for example 5 for "From:". A name in
// parentheses wins over the address, but only its first part is kept. A quoted or bare display
// name is kept whole. An address with no name has its "_" turned into blanks and only the first
// letter upper-cased.
TEST(MailTexts, NamesFromHeaders) {
  ConfigSetDefaults(Config().record);  // "_" separates the words of a name
  const std::tuple<const char*, size_t, const char*> cases[] = {
      {"From: jp@x.org (Jean-Pierre Dupont)", 5, "Jean"},
      {"From: \"Joe Smith\" <joe@x.org>", 5, "Joe Smith"},
      {"From: Joe Smith <joe@x.org>", 5, "Joe Smith"},
      {"From: Joe (Home) <joe@x.org>", 5, "Joe"},
      {"From: <joe_smith@x.org>", 5, "Joe smith"},
      {"From: joe_smith@x.org", 5, "Joe smith"},
      {"To: Joe", 3, "Joe"},
      {"To:", 3, ""},
  };
  for (const auto& [line, n, name] : cases) EXPECT_EQ(NameFromHeader(line, n), name) << line;
}

TEST_F(Translation, MessageIdsRoundTrip) {
  // Each MSGID, including one with a domain and one with odd characters, comes back exactly after
  // going to a Message-ID and back again.
  for (const char* msgid : {"2:280/1 1a2b3c4d", "2:280/1.5@fidonet 0000abcd", "weird text_with+signs 12"}) {
    const std::string messageId = MsgIdToMessageId(msgid, true);
    EXPECT_EQ(MessageIdToMsgId('M', "Message-ID: " + messageId, false, "", 1), msgid) << messageId;
  }
  // With this flag set, a foreign Message-ID is wrapped into "kvmid$<id> " followed by eight
  // characters. Turning that back gives the bracketed ID alone.
  Config().record.SetByte(cfg::MessageIdToMsgid, 1);
  const std::string wrapped = MessageIdToMsgId('M', "Message-ID: <a.b@far.example>", false, "", 1);
  ASSERT_EQ(wrapped.size(), std::string("kvmid$<a.b@far.example> 12345678").size());
  EXPECT_TRUE(wrapped.starts_with("kvmid$<a.b@far.example> ")) << wrapped;
  EXPECT_EQ(MsgIdToMessageId(wrapped, true), "<a.b@far.example>");
}

TEST_F(Translation, InvalidMessageIdIsLogged) {
  const std::string t = "In-Reply-To: no brackets";
  // A line with no angle brackets gets our AKA and the CRC of the whole line, and is logged as
  // invalid.
  EXPECT_EQ(MessageIdToMsgId('I', t, false, "", 1), "2:280/1 " + UpperCrcOf(t));
  // The unknown kind 'X' is logged as "?". Even an empty text still gives an eight-character
  // serial.
  EXPECT_EQ(MessageIdToMsgId('X', "", true, "", 1).size(), std::string("2:280/1 12345678").size());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Cannot UF invalid In-Reply-To: \"In-Reply-To: no brackets\"",
                                               "Cannot UF invalid ?: \"\""}));
}

TEST_F(Translation, UnreachableDestinationBounces) {
  EmailSystem();
  BuildAll();
  NewEmail("joe@p7.node.fido.test");
  // No route to 3:3/3 exists, so translation fails with a logged bounce, and the message stays an
  // e-mail.
  EXPECT_FALSE(TranslateMail2Netmail(FtnStrToAddr("3:3/3"), ReplyAddress(), "joe"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Bouncing mail for 3:3/3",
                                               "Target: Mail bounce (Reason: Unable to transport message to 3:3/3)"}));
  EXPECT_EQ(Msg().internetKind, kEmail);
}

}  // namespace
}  // namespace korv
