// Language lines, templates and their macros, and the netmail bounce.
#include <gtest/gtest.h>

#include "routing/bounce.h"
#include "routing/ftnroute.h"
#include "routing/netmail.h"
#include "routing/template.h"
#include "tests/routing/routing_fixture.h"

namespace korv {
namespace {

using test::RoutingTest;

// Copies each line of a LineList into a vector, so a whole body compares with one EXPECT_EQ and
// prints in full when it fails.
std::vector<std::string> Texts(const LineList& list) { return {list.begin(), list.end()}; }

// No language texts are loaded in this test, so each lookup returns the error text that names the
// missing number, and LanguageLineWith returns that same text with nothing filled in.
TEST(LanguageLines, NoTextsAreLoaded) {
  EXPECT_EQ(LanguageLine(106), "*** Error: cannot find language line 106");
  EXPECT_EQ(LanguageLine(7), "*** Error: cannot find language line 7");
  EXPECT_EQ(LanguageLineWith(100, {"reason"}), "*** Error: cannot find language line 100");
  // Only the first @1@ is replaced and the second stays as written, so each numbered placeholder
  // is filled at most once.
  EXPECT_EQ(FillPlaceholders("@1@ and @1@, @2@ @3@", {"A", "B", "C"}), "A and @1@, B C");
  // A placeholder whose number has no value is left as written.
  EXPECT_EQ(FillPlaceholders("@2@ only", {"A"}), "@2@ only");
}

TEST_F(RoutingTest, MacrosOfANetmail) {
  NewNetmail(true, FtnStrToAddr("2:280/2.1"), FtnStrToAddr("2:280/1"), "John Smith", "Sysop", "About it");
  SetTemplateMacros();
  // Keeps the fixed clock, so that only the hour, minute and day change below.
  LocalTime early = test::FixedNow();
  const std::vector<std::string> values(TemplateMacroValues().begin(), TemplateMacroValues().end());
  // The fixed order puts the sender's first name, then the rest of that name with its leading
  // space, then the whole name, the subject, date and time from the fixed clock, and the two
  // addresses.
  EXPECT_EQ(values, (std::vector<std::string>{"John", " Smith", "John Smith", "About it", "", "13 Dec 2026", "10:30",
                                              "2:280/2.1", "2:280/1", "Sysop", "Joe Sysop", "Joe", "Netmail",
                                              "Korvane", "0.92 gamma", "Sunday"}));
  // Day 4 at 9:05 checks that the day and hour carry no leading zero while the minute is padded to
  // two digits.
  early.hour = 9, early.minute = 5, early.day = 4;
  RoutingSetNow(early);
  // A one-word name has no rest, so the first-name value takes it whole and the next value is
  // empty.
  Msg().fromName = "Single";
  // SetTemplateMacros runs again so the new name and clock are taken up.
  SetTemplateMacros();
  EXPECT_EQ(TemplateMacroValues()[0], "Single");
  EXPECT_EQ(TemplateMacroValues()[1], "");
  EXPECT_EQ(TemplateMacroValues()[5], "4 Dec 2026");
  EXPECT_EQ(TemplateMacroValues()[6], "9:05");
}

// Values come from the message, so a value holding a macro name must stay as it is.
TEST_F(RoutingTest, TemplateExpansionIsOnePass) {
  // The sender's name and subject look like macros, to show that substituted values are not
  // scanned again.
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("2:280/1"), "John Smith", "@USERNAME@@",
             "@SUBJECT@ @USERNAME@");
  SetTemplateMacros();
  // The cases show that text with no closing @ stays as it is, that macro names match in any
  // letter case, and that an unknown name such as @NOMACRO keeps its leading @ while its closing @
  // then opens @SYSOP@.
  struct Case {
    const char* line;
    const char* expanded;
  } cases[] = {
      {"Dear @FIRSTUSERNAME@,", "Dear John,"},
      {"Write to joe@example.org today", "Write to joe@example.org today"},
      {"mail a@b.c or @username@", "mail a@b.c or John Smith"},
      {"@SUBJECT@|@TOUSERNAME@|@USERNAME@", "@SUBJECT@ @USERNAME@|@USERNAME@@|John Smith"},
      {"@@@", "@@@"},
      {"@NOMACRO@SYSOP@", "@NOMACROJoe Sysop"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandMacros(c.line), c.expanded) << c.line;
  Msg().subject = std::string(72, 'x');
  SetTemplateMacros();
  // Twenty spaces, ten letters and five 72-character subjects would come to 390 characters, but
  // the result holds 255, so expansion is cut at that length.
  EXPECT_EQ(ExpandMacros(std::string(20, ' ') + std::string(10, 'a') + "@SUBJECT@@SUBJECT@@SUBJECT@@SUBJECT@@SUBJECT@").size(),
            255u);
}

TEST_F(RoutingTest, TemplatesComeFromTxts) {
  // A bare name is looked up under TXTS/ of the system path, while a Unix path or a drive-letter
  // path is used as given.
  EXPECT_EQ(TemplatePath("BNCFIDO.TXT"), sys.path() + "TXTS/BNCFIDO.TXT");
  EXPECT_EQ(TemplatePath("/etc/x.txt"), "/etc/x.txt");
  EXPECT_EQ(TemplatePath("C:\\X.TXT"), "C:\\X.TXT");
  sys.Write("TXTS/HELLO.TXT", "Hi @USERNAME@\r\n\r\nbye");
  NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("2:280/1"), "Ann", "B", "S");
  SetTemplateMacros();
  LineList list;
  // The line already in the list stays first, and the template lines are appended after it.
  list.AddText("first");
  EXPECT_TRUE(LoadTemplate(list, "hello.txt"));  // found in any letter case
  // Each loaded line ends in "\r", macros are expanded, the empty line is kept, and the last line
  // gets "\r" even though the file has no line end.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"first\r", "Hi Ann\r", "\r", "bye\r"}));
  // A missing template returns false and adds nothing, so the list keeps its four lines.
  EXPECT_FALSE(LoadTemplate(list, "MISSING.TXT"));
  EXPECT_EQ(list.Count(), 4u);
}

class BounceTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    StandardSystem();
    Build();
  }
  // Builds a netmail from John Smith at 2:280/2 to Bob at 3:3/3 with bodyLines numbered lines,
  // then bounces it with sender "UUCP" and reason "No route".
  void Bounce(int bodyLines) {
    NewNetmail(true, FtnStrToAddr("2:280/2"), FtnStrToAddr("3:3/3"), "John Smith", "Bob", "Hello");
    for (int i = 1; i <= bodyLines; ++i) MsgsAddText(kBodyLine, "line " + std::to_string(i));
    BounceNetmail("UUCP", "No route");
  }
  // The original lines as the bounce body holds them, each ending in "\r".
  std::vector<std::string> OriginalLines(int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back("line " + std::to_string(i) + "\r");
    return out;
  }
};

TEST_F(BounceTest, WithTheTemplate) {
  sys.Write("TXTS/BNCFIDO.TXT", "Dear @FIRSTUSERNAME@,\r\nyour mail to @TOUSERNAME@ came back.\r\n");
  Bounce(3);
  // After the bounce, the current message is the bounce itself, sent from the gateway 2:280/1 back
  // to the original sender, with the reason as its subject.
  const CurrentMessage& m = Msg();
  EXPECT_EQ(m.fromName.str(), "UUCP");
  EXPECT_EQ(m.toName.str(), "John Smith");
  EXPECT_EQ(m.subject.str(), "No route");
  EXPECT_EQ(FtnAddrToStr(m.fromAddress), "2:280/1");
  EXPECT_EQ(FtnAddrToStr(m.toAddress), "2:280/2");
  // The template lines come first, then an empty line, the heading, a rule of 44 dashes and
  // another empty line, followed by the original lines.
  std::vector<std::string> body = {"Dear John,\r", "your mail to Bob came back.\r", "\r",
                                   "First part of original message follows below\r", std::string(44, '-') + "\r", "\r"};
  for (const std::string& line : OriginalLines(3)) body.push_back(line);
  EXPECT_EQ(Texts(m.body), body);
  EXPECT_EQ(m.bounceDepth, 1);
  // The bounce is logged first, then it is routed like any other netmail.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Bouncing netmail for \"Bob\"%3:3/3", "|   back to \"John Smith\"%2:280/2",
                         "|   Reason: No route", "| Routed netmail msg for \"John Smith\"%2:280/2 via 2:280/2",
                         "Target: To .PKT file for Fido user 2:280/2"}));
}

TEST_F(BounceTest, SmallWithoutTemplate) {
  // With no BNCFIDO.TXT, the body opens with the language-line error texts, and only the first 20
  // of the 50 original lines follow the "First part" heading.
  Bounce(50);
  std::vector<std::string> body = {"\r",
                                   "*** Error: cannot find language line 106\r",
                                   "\r",
                                   "*** Error: cannot find language line 100\r",
                                   "\r",
                                   "\r",
                                   "First part of original message follows below\r",
                                   std::string(44, '-') + "\r",
                                   "\r"};
  for (const std::string& line : OriginalLines(20)) body.push_back(line);
  EXPECT_EQ(Texts(Msg().body), body);
}

TEST_F(BounceTest, WholeWhenNotSmall) {
  // Turning BounceSmall off keeps every original line, under a different heading.
  Config().record.SetByte(cfg::BounceSmall, 0);
  Bounce(50);
  const LineList& body = Msg().body;
  // Nine lines come before the original text, so the 50 lines fill indices 9 to 58.
  ASSERT_EQ(body.Count(), 9u + 50u);
  EXPECT_EQ(body[6], "Original message follows below\r");
  EXPECT_EQ(body[58], "line 50\r");
  // textSize must equal the kludges, body and trailer added together.
  EXPECT_EQ(Msg().textSize, Msg().kludges.Total() + body.Total() + Msg().trailer.Total());
}

}  // namespace
}  // namespace korv
