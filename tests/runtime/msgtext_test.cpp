/*
 * Tests the current-message store. MsgsClear resets the fields, the line operations keep textSize
 * equal to the bytes in the lists, and fields and lines are cut to their room. Once text passes
 * kMsgTextBudget the message is diverted to a trash file named after the next serial. The fixture
 * resets configuration and message on both sides of each test. LoggedTest supplies the temp
 * directory t and Log() for the log text. Each trash test sets the serial first so the file name
 * is known, e.g. 0x100 leads to 00000102 here.
 */
#include "runtime/msgtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ftnserial.h"
#include "core/log.h"
#include "runtime/msgtext_trash.h"
#include "tdb/config.h"
#include "tests/support/logged_test.h"

namespace korv {
namespace {

using Lines = std::vector<std::string>;

Lines Of(const LineList& list) { return Lines(list.begin(), list.end()); }

class MsgTextTest : public test::LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    Config() = Configuration{};
    MsgsClear();
  }
  void TearDown() override {
    MsgsClear();
    LoggedTest::TearDown();
  }
};

// After MsgsClear only envelopeTo and translationMarks[0] keep their values.
TEST_F(MsgTextTest, ClearEmptiesAllButTheEnvelopeAndTheFirstMark) {
  CurrentMessage& m = Msg();
  m.fromName = "Joe";
  m.fromAddress = FtnStrToAddr("2:280/1");
  m.internet.envelopeTo = "joe@example.org";
  m.internet.fromLine = "From: joe@example.org";
  m.translationMarks[0] = m.translationMarks[1] = 1;
  MsgsAddText(kBodyLine, "text");
  MsgsClear();
  EXPECT_EQ(m.fromName.str(), "");
  EXPECT_TRUE(m.fromAddress.IsEmpty());
  EXPECT_EQ(m.internet.fromLine.str(), "");
  EXPECT_EQ(m.internet.envelopeTo.str(), "joe@example.org");
  EXPECT_EQ(m.translationMarks[0], 1);
  EXPECT_EQ(m.translationMarks[1], 0);
  EXPECT_TRUE(m.body.Empty());
  EXPECT_EQ(m.textSize, 0);
}

TEST_F(MsgTextTest, FieldsAndLinesAreCutToTheirRoom) {
  Msg().fromName = std::string(40, 'n');
  // fromName holds 36 characters, so 40 assigned keeps the first 36.
  EXPECT_EQ(Msg().fromName.size(), 36u);
  MsgsAddText(kBodyLine, std::string(300, 'x'));   // the carriage return is kept
  MsgsAddLineTo(kBodyLine, std::string(300, 'y'));  // a line as it is: cut at 255
  // MsgsAddText adds a carriage return and cuts to 254 characters plus it; MsgsAddLineTo stores
  // the line as given, cut at 255. The two lines make a textSize of 510.
  EXPECT_EQ(Of(Msg().body), (Lines{std::string(254, 'x') + "\r", std::string(255, 'y')}));
  EXPECT_EQ(Msg().textSize, 510);
}

TEST_F(MsgTextTest, LineOperationsKeepTheTotals) {
  MsgsAddText(kKludgeLine, "\001MSGID: 2:280/1 1");
  MsgsAddText(kKludgeLine, "\001Reply: x");
  MsgsAddText(kBodyLine, "one");
  MsgsAddText(kBodyLine, "two");
  // MsgsFindLine returns what follows the prefix on the first matching line, carriage return
  // included. The last argument ignores case, which is why "\001Reply: " is found only with true.
  EXPECT_EQ(MsgsFindLine(kKludgeLine, "\001MSGID: ", false), "2:280/1 1\r");
  EXPECT_EQ(MsgsFindLine(kKludgeLine, "\001REPLY: ", false), "");
  EXPECT_EQ(MsgsFindLine(kKludgeLine, "\001REPLY: ", true), "x\r");
  MsgsDeleteFirstRowFromBody();
  EXPECT_EQ(Of(Msg().body), Lines{"two\r"});
  // After "one" goes, textSize is the kludge total plus 4 for "two\r".
  EXPECT_EQ(Msg().textSize, Msg().kludges.Total() + 4);
  MsgsDeleteFirstRowFromBody();
  MsgsDeleteFirstRowFromBody();  // nothing left: nothing happens
  EXPECT_EQ(Msg().textSize, Msg().kludges.Total());

  LineList a, b;
  for (const char* l : {"1\r", "2\r", "3\r"}) a.Add(l);
  // Copying 2 lines from index 0 succeeds. A range running past the end returns false after
  // copying the lines that exist, here "3\r", and a start past the end copies nothing.
  EXPECT_TRUE(b.CopyLines(a, 0, 2));
  EXPECT_FALSE(b.CopyLines(a, 2, 5));
  EXPECT_FALSE(b.CopyLines(a, 9, 1));
  EXPECT_EQ(Of(b), (Lines{"1\r", "2\r", "3\r"}));
  // Append moves the lines: the source ends empty with total 0, and b holds 6 lines of 12 bytes.
  b.Append(a);
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.Total(), 0);
  EXPECT_EQ(b.Count(), 6u);
  EXPECT_EQ(b.Total(), 12);
}

TEST_F(MsgTextTest, ListsWrittenAsTextLines) {
  LineList l;
  // Each carriage return becomes CRLF, so "b\rc\r" gives two lines. The empty entry adds nothing,
  // and the unterminated "tail" stays unterminated.
  for (const char* s : {"a\r", "b\rc\r", "", "tail"}) l.Add(s);
  EXPECT_EQ(ListAsTextLines(l), "a\r\nb\r\nc\r\ntail");
}

class TrashTest : public MsgTextTest {
 protected:
  // Fills the body until the message is diverted; the number of lines it took.
  size_t FillPastBudget() {
    // Each filler line is 255 bytes and becomes 256 in the trash file once CR is written as CRLF.
    const std::string big = std::string(254, 'b') + "\r";
    size_t n = 0;
    // The cap of 80000 lines ends the loop if the message is never diverted, as in the
    // no-trash-file test.
    while (!MsgsTrashing() && n < 80000) {
      MsgsAddLineTo(kBodyLine, big);
      ++n;
    }
    return n;
  }
  // A netmail header with one kludge and one body line, which the trash file must repeat in its
  // head.
  void Netmail() {
    CurrentMessage& m = Msg();
    m.kind = kFidoNetmail;
    m.fromName = "Joe Sysop";
    m.fromAddress = FtnStrToAddr("2:280/1");
    m.toName = "Ann";
    m.toAddress = FtnStrToAddr("2:281/5.3");
    m.subject = "Big";
    m.date = "01 Feb 24  10:00:00";
    MsgsAddLineTo(kKludgeLine, "\001MSGID: 2:280/1 1\r");
    MsgsAddLineTo(kBodyLine, "first\r");
  }
};

TEST_F(TrashTest, OverBudgetTheRestGoesToTheTrashFileOnly) {
  // The existing 00000101 must be left untouched, so the file written is 00000102.
  Config().record.SetText(cfg::OversizedPath, t / "trash");  // no separator: one is added
  t.Write("trash/00000101", "someone else's");
  FtnSetSerial(0x100);
  Netmail();
  size_t lines = FillPastBudget();
  ASSERT_TRUE(MsgsTrashing());
  EXPECT_GT(Msg().textSize, kMsgTextBudget);
  // The body keeps what it held when diverted, including the line that crossed the budget. The
  // lines added after it, even one to the drop list, go only to the file.
  EXPECT_EQ(Msg().body.Count(), lines + 1);  // what was collected stays for the caller
  MsgsAddLineTo(kBodyLine, "later\r");
  MsgsAddLineTo(kDropLine, "\001VIA dropped all the same\r");
  EXPECT_EQ(Msg().body.Count(), lines + 1);
  MsgsClear();
  EXPECT_FALSE(MsgsTrashing());

  EXPECT_EQ(t.Read("trash/00000101"), "someone else's");
  std::string trash = t.Read("trash/00000102");
  const std::string rule(79, '-');
  // The file head is a rule, the program banner, a rule, the From, To, Subj and Date lines, a
  // rule, then the kludges and body, each line ending in CRLF.
  std::string head = rule + "\r\nKorvane 0.92 gamma\r\n" + rule + "\r\nFrom: Joe Sysop,2:280/1\r\n" +
                     "To  : Ann,2:281/5.3\r\nSubj: Big\r\nDate: 01 Feb 24  10:00:00\r\n" + rule +
                     "\r\n\001MSGID: 2:280/1 1\r\nfirst\r\n";
  EXPECT_EQ(trash.substr(0, head.size()), head);
  const std::string tail = "later\r\n\001VIA dropped all the same\r\n";
  // 256 bytes per filler line, since each 254-character line plus CR is written with CRLF.
  EXPECT_EQ(trash.size(), head.size() + lines * 256 + tail.size());
  EXPECT_TRUE(trash.ends_with("b\r\n" + tail));
  EXPECT_NE(Log().find("Out of memory. Trashing message to " + t.path() + "trash/00000102\r\n"), std::string::npos);
}

// For an internet message the header lines follow the banner and the kludge lines are not written.
TEST_F(TrashTest, InternetMessageTrashedWithItsHeaderLines) {
  Config().record.SetText(cfg::OversizedPath, t.path());
  FtnSetSerial(0x200);
  Msg().kind = kInternetMessage;
  MsgsAddLineTo(kHeaderLine, "From: joe@example.org\r");
  MsgsAddLineTo(kKludgeLine, "\001not written\r");
  FillPastBudget();
  ASSERT_TRUE(MsgsTrashing());
  MsgsClear();
  const std::string rule(79, '-');
  EXPECT_TRUE(t.Read("00000201").starts_with(rule + "\r\nKorvane 0.92 gamma\r\n" + rule +
                                             "\r\nFrom: joe@example.org\r\n" + std::string(254, 'b')));
}

// The directory is missing, so the trash file cannot be opened and the message stays in memory,
// still taking lines. Each later line tries to open the file again and logs the failure again.
TEST_F(TrashTest, NoTrashFileKeepsTheMessageInMemory) {
  Config().record.SetText(cfg::OversizedPath, t / "missing/");
  Netmail();
  FillPastBudget();
  EXPECT_FALSE(MsgsTrashing());
  MsgsAddLineTo(kBodyLine, "kept\r");
  EXPECT_EQ(Msg().body[Msg().body.Count() - 1], "kept\r");
  std::string log = Log();
  const std::string failure = "[MsgsAddLineTo] Unable to open trash file for oversized message! (dos=";
  size_t first = log.find(failure);
  ASSERT_NE(first, std::string::npos) << log.substr(0, 300);
  EXPECT_NE(log.find(failure, first + 1), std::string::npos);  // tried again with the next line
}

}  // namespace
}  // namespace korv
