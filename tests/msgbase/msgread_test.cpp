/*
 * Tests MsgReadMessage and MsgReadHeader on FTS-0001 message files in a mail/ directory of a
 * temporary directory, logging to KORVANE.LOG there. Each read fills the shared current message
 * returned by Msg(), which SetUp and TearDown clear so no test sees another's lines. Fixture
 * directories are written in a known form and read back field by field. Damaged and missing files
 * must give a status, stay unchanged and log only what the reader itself reports.
 */
#include "msgbase/msgread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/msgdir_fixture.h"
#include "runtime/log.h"
#include "runtime/msgtext.h"
#include "tdb/database_records.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using Lines = std::vector<std::string>;
using test::TempDir;

Lines Of(const LineList& list) { return Lines(list.begin(), list.end()); }

class MsgReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log goes into the temporary directory, so each test reads only its own lines.
    LogSetFileName(t / "KORVANE.LOG");
    std::filesystem::create_directory(dir);
    MsgsSetArea(AreaRecord{});
    MsgsClear();
  }
  void TearDown() override {
    MsgsClear();
    LogClose();
  }
  // Closing the log first flushes it, so the file read holds every line logged so far.
  std::string Log() {
    LogClose();
    return t.Read("KORVANE.LOG");
  }
  MsgReadStatus Read(const std::string& name) {
    // A new FileBuffer and header per read, so nothing from one file is left for the next.
    FileBuffer fb;
    MsgHeader h;
    return MsgReadMessage(fb, dir + name, h);
  }
  // A file of a fixture header and this text.
  void WriteText(const std::string& name, const std::string& text) {
    fixture::FixtureMessage m;
    m.from = "Ann";
    // The text follows the first 190 bytes of an encoded header, so each case's bytes alone decide
    // how the text ends.
    t.Write("mail/" + name, fixture::EncodeMsgFile(m).substr(0, 190) + text);
  }
  TempDir t;
  const std::string dir = t / "mail/";
};

// textSize must equal the summed byte lengths of the kludge, body and trailer lines, so a line
// counted twice or not at all shows up.
void ExpectMessage(const fixture::FixtureMessage& f) {
  const CurrentMessage& m = Msg();
  EXPECT_EQ(m.kind, kFidoNetmail);
  EXPECT_EQ(m.fromName.str(), f.from);
  EXPECT_EQ(m.toName.str(), f.to);
  EXPECT_EQ(m.subject.str(), f.subject);
  EXPECT_EQ(m.date.str(), f.date);
  EXPECT_EQ(m.attributes, f.attributes);
  EXPECT_EQ(m.cost, f.cost);
  EXPECT_EQ(Of(m.kludges), f.kludges);
  EXPECT_EQ(Of(m.body), f.body);
  EXPECT_EQ(Of(m.trailer), f.trailer);
  int64_t size = 0;
  for (const auto* list : {&f.kludges, &f.body, &f.trailer})
    for (const std::string& l : *list) size += int64_t(l.size());
  EXPECT_EQ(m.textSize, size);
}

TEST_F(MsgReadTest, DirectoriesReadAsWritten) {
  for (bool netmail : {false, true}) {
    fixture::MsgDirOptions options;
    options.messages = 40;
    options.longBodyEvery = 4;  // bodies over 12 KB cross the reader's 10000-byte blocks
    options.netmail = netmail;
    // Different seeds give the echomail and netmail passes different messages.
    options.seed = netmail ? 2 : 1;
    for (const fixture::FixtureMessage& f : fixture::WriteMsgDirectory(dir, options)) {
      // Names are built as the number plus ".MSG", the form this fixture writes.
      ASSERT_EQ(Read(std::to_string(f.number) + ".MSG"), MsgReadStatus::Read) << f.number;
      ExpectMessage(f);
      // Zones and points come from the kludges (INTL, FMPT, MSGID), nets and nodes from the header.
      const FtnAddress& from = Msg().fromAddress;
      const FtnAddress& to = Msg().toAddress;
      EXPECT_EQ(from.zone, 2);
      EXPECT_EQ(from.net, f.origNet);
      EXPECT_EQ(from.node, f.origNode);
      EXPECT_EQ(from.point, f.origPoint);
      // Only netmail expects destination zone 2; for echomail it stays 0.
      EXPECT_EQ(to.zone, netmail ? 2 : 0);
      EXPECT_EQ(to.net, f.destNet);
      EXPECT_EQ(to.node, f.destNode);
    }
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(MsgReadTest, TextLinesAsStoredByOtherPrograms) {
  const std::string nul(1, '\0');
  struct Case {
    std::string text;
    Lines body;
  } cases[] = {
      {"A\r\nB\r\n" + nul, {"A\r", "B\r"}},          // line feeds after carriage returns
      {"so\x8D" "ft\r" + nul, {"soft\r"}},             // soft carriage returns removed
      {"A\r" + nul + "after the end\r", {"A\r"}},      // the NUL ends the text
      {std::string(300, 'w') + "\r" + nul, {std::string(255, 'w'), std::string(45, 'w') + "\r"}},
  };
  // The same file is rewritten for each case. The last case shows a 300-byte line split into 255
  // bytes and 45 bytes plus the carriage return.
  for (const Case& c : cases) {
    WriteText("1.MSG", c.text);
    ASSERT_EQ(Read("1.MSG"), MsgReadStatus::Read);
    EXPECT_EQ(Of(Msg().body), c.body);
  }
}

TEST_F(MsgReadTest, DamagedFilesAreReportedAndLeftAsTheyAre) {
  const std::string unended = "first\r\nunended";
  WriteText("1.MSG", unended);
  // Without its closing NUL the text is still read to the end of the file, but the status says
  // Unterminated.
  EXPECT_EQ(Read("1.MSG"), MsgReadStatus::Unterminated);
  EXPECT_EQ(Of(Msg().body), (Lines{"first\r", "unended"}));  // read up to the end of the file
  t.Write("mail/2.MSG", std::string(189, 'h'));
  // 189 bytes is one short of the 190-byte header.
  EXPECT_EQ(Read("2.MSG"), MsgReadStatus::Unreadable);
  EXPECT_EQ(Read("3.MSG"), MsgReadStatus::Unreadable);
  mkfifo((dir + "4.MSG").c_str(), 0600);
  EXPECT_EQ(Read("4.MSG"), MsgReadStatus::Unreadable);
  EXPECT_EQ(t.Read("mail/1.MSG").size(), 190 + unended.size());
  EXPECT_EQ(t.Read("mail/2.MSG").size(), 189u);
  // Past its first nine characters the log must hold only this line, so the Unreadable cases log
  // nothing.
  EXPECT_EQ(Log().substr(9), "[MsgReadMessage] No end of text in " + dir + "1.MSG; read up to the end of the file\r\n");
}

TEST_F(MsgReadTest, HeaderAloneWithTheDosErrorOfAFailure) {
  fixture::FixtureMessage f;
  f.subject = "Re: Dupes in the echo";
  f.replyTo = 3;
  t.Write("mail/7.MSG", fixture::EncodeMsgFile(f));
  t.Write("mail/8.MSG", std::string(100, 'x'));
  MsgHeader h;
  // A whole header gives 0; the 100-byte file and the missing file give 100 and 2.
  EXPECT_EQ(MsgReadHeader(dir, "7.MSG", h), 0);
  EXPECT_EQ(h.Text(msghdr::Subject), "Re: Dupes in the echo");
  EXPECT_EQ(h.Word(msghdr::ReplyTo), 3);
  EXPECT_EQ(MsgReadHeader(dir, "8.MSG", h), 100);
  EXPECT_EQ(MsgReadHeader(dir, "9.MSG", h), 2);
  EXPECT_EQ(Log(), "");  // the caller reports, with its own text
}

}  // namespace
}  // namespace korv
