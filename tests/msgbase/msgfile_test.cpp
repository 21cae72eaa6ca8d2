/*
 * Tests reading and writing single FTS-0001 message files. Fixture files are read into the shared
 * current message returned by Msg() and checked field by field. They are then merged back into
 * their header with MsgHeaderFromMessage and written with MsgWriteMessage. SetUp and TearDown
 * clear the current message, so lines from one read never reach the next test. Parse decodes
 * written files by fixed field offsets of its own, so the writer is checked against the layout and
 * not against the reader. Damaged, missing and existing files must be reported and left unchanged
 * on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/msgdir_fixture.h"
#include "msgbase/msgread.h"
#include "msgbase/msgscan.h"
#include "msgbase/msgwrite.h"
#include "core/log.h"
#include "runtime/msgtext.h"
#include "tdb/database_records.h"
#include "tests/support/logged_test.h"

namespace korv {
namespace {

using Lines = std::vector<std::string>;

// Copies a LineList into a vector of strings, so whole line lists can be compared with EXPECT_EQ.
Lines Of(const LineList& list) { return Lines(list.begin(), list.end()); }

// Message files read from in/ and written to out/.
class MsgFileTest : public test::LoggedTest {
 protected:
  // Both directories exist before any test writes into them. MsgsSetArea with a default AreaRecord
  // and MsgsClear leave no area settings or lines from an earlier test.
  void SetUp() override {
    LoggedTest::SetUp();
    std::filesystem::create_directory(in);
    std::filesystem::create_directory(out);
    MsgsSetArea(AreaRecord{});
    MsgsClear();
  }
  void TearDown() override {
    MsgsClear();
    LoggedTest::TearDown();
  }
  // Reads into a throwaway header, for tests that check only the status and Msg().
  MsgReadStatus Read(const std::string& path) {
    MsgHeader h;
    return Read(path, h);
  }
  // A fresh FileBuffer per read, so no buffered bytes carry over from one file to the next.
  MsgReadStatus Read(const std::string& path, MsgHeader& h) {
    FileBuffer fb;
    return MsgReadMessage(fb, path, h);
  }
  // The failure is recorded with the path, but the test goes on with whatever header came back.
  MsgHeader ReadOk(const std::string& path) {
    MsgHeader h;
    EXPECT_EQ(Read(path, h), MsgReadStatus::Read) << path;
    return h;
  }
  // A file in in/ of a fixture header and this text.
  void WriteText(const std::string& name, const std::string& text) {
    fixture::FixtureMessage m;
    m.from = "Ann";
    // The first 190 bytes of an encoded fixture serve as the header and the given bytes become the
    // text. Each case therefore decides alone how the text ends, including whether it has a
    // closing NUL.
    t.Write("in/" + name, fixture::EncodeMsgFile(m).substr(0, 190) + text);
  }
  std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> names;
    // filename() drops the directory, so tests compare bare names.
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
  }
  const std::string in = t / "in/", out = t / "out/";
};

// Besides comparing each field and line list, it checks textSize against the summed byte lengths
// of the kludge, body and trailer lines. This tests the reader's running count apart from the
// lines themselves.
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

TEST_F(MsgFileTest, DirectoriesReadAsWritten) {
  // Echomail and netmail get different seeds, so the two passes read different messages.
  for (bool netmail : {false, true}) {
    fixture::MsgDirOptions options;
    options.messages = 40;
    options.longBodyEvery = 4;  // bodies over 12 KB cross the reader's 10000-byte blocks
    options.netmail = netmail;
    options.seed = netmail ? 2 : 1;
    for (const fixture::FixtureMessage& f : fixture::WriteMsgDirectory(in, options)) {
      // ASSERT stops at the first unreadable file, since the field checks after it would only
      // repeat the failure.
      ASSERT_EQ(Read(in + MsgFileName(f.number)), MsgReadStatus::Read) << f.number;
      ExpectMessage(f);
      // Zones and points come from the kludges (INTL, FMPT, MSGID), nets and nodes from the header.
      const FtnAddress& from = Msg().fromAddress;
      const FtnAddress& to = Msg().toAddress;
      EXPECT_EQ(from.zone, 2);
      EXPECT_EQ(from.net, f.origNet);
      EXPECT_EQ(from.node, f.origNode);
      EXPECT_EQ(from.point, f.origPoint);
      // Only netmail expects a destination zone of 2; for echomail it stays 0.
      EXPECT_EQ(to.zone, netmail ? 2 : 0);
      EXPECT_EQ(to.net, f.destNet);
      EXPECT_EQ(to.node, f.destNode);
    }
  }
  // No well-formed file, echomail or netmail, may log anything.
  EXPECT_EQ(Log(), "");
}

TEST_F(MsgFileTest, TextLinesAsStoredByOtherPrograms) {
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
  // Each case rewrites the same 1.MSG. The last case shows a 300-byte line arriving as a 255-byte
  // line plus a 45-byte remainder that keeps the carriage return.
  for (const Case& c : cases) {
    WriteText("1.MSG", c.text);
    ASSERT_EQ(Read(in + "1.MSG"), MsgReadStatus::Read);
    EXPECT_EQ(Of(Msg().body), c.body);
  }
}

// A text without its closing NUL is still read to the end of the file but reported as
// Unterminated.
TEST_F(MsgFileTest, DamagedFilesAreReportedAndLeftAsTheyAre) {
  const std::string unended = "first\r\nunended";
  WriteText("1.MSG", unended);
  EXPECT_EQ(Read(in + "1.MSG"), MsgReadStatus::Unterminated);
  EXPECT_EQ(Of(Msg().body), (Lines{"first\r", "unended"}));  // read up to the end of the file
  t.Write("in/2.MSG", std::string(189, 'h'));
  // 189 bytes is one short of the 190-byte header, so this file is Unreadable, as are the missing
  // 3.MSG and the FIFO.
  EXPECT_EQ(Read(in + "2.MSG"), MsgReadStatus::Unreadable);
  EXPECT_EQ(Read(in + "3.MSG"), MsgReadStatus::Unreadable);
  mkfifo((in + "4.MSG").c_str(), 0600);
  EXPECT_EQ(Read(in + "4.MSG"), MsgReadStatus::Unreadable);
  // Sizes are checked after the reads to show that the reader neither truncates nor pads a damaged
  // file.
  EXPECT_EQ(t.Read("in/1.MSG").size(), 190 + unended.size());
  EXPECT_EQ(t.Read("in/2.MSG").size(), 189u);
  // After its first nine characters the log must be exactly this one line, so the three Unreadable
  // cases log nothing themselves.
  EXPECT_EQ(Log().substr(9), "[MsgReadMessage] No end of text in " + in + "1.MSG; read up to the end of the file\r\n");
}

TEST_F(MsgFileTest, HeaderAloneWithTheDosErrorOfAFailure) {
  fixture::FixtureMessage f;
  f.subject = "Re: Dupes in the echo";
  f.replyTo = 3;
  t.Write("in/7.MSG", fixture::EncodeMsgFile(f));
  t.Write("in/8.MSG", std::string(100, 'x'));
  MsgHeader h;
  // A whole header gives 0; the 100-byte file and the missing file give the non-zero values 100
  // and 2.
  EXPECT_EQ(MsgReadHeader(in, "7.MSG", h), 0);
  EXPECT_EQ(h.Text(msghdr::Subject), "Re: Dupes in the echo");
  EXPECT_EQ(h.Word(msghdr::ReplyTo), 3);
  EXPECT_EQ(MsgReadHeader(in, "8.MSG", h), 100);
  EXPECT_EQ(MsgReadHeader(in, "9.MSG", h), 2);
  EXPECT_EQ(Log(), "");  // the caller reports, with its own text
}

// The fields of a file as any FTS-0001 reader takes them: texts up to their NUL, which must be
// inside the field, and the text up to the one NUL at the end of the file.
struct Fts0001 {
  std::string from, to, subject, date, text;
  // Reads a little-endian 16-bit word of the raw file: bytes 0x18 and 0x01 give 0x0118, which is
  // 280.
  uint16_t word(size_t off) const { return uint16_t(uint8_t(bytes[off]) | uint8_t(bytes[off + 1]) << 8); }
  // The whole file, kept so word() can reach the binary header fields that are not parsed into
  // strings.
  std::string bytes;
};

// Takes from, to, subject and date at offsets 0, 36, 72 and 144 with widths 36, 36, 72 and 20, and
// the text from offset 190. A field with no NUL inside its width, or a text with a NUL anywhere
// but last, fails the test.
Fts0001 Parse(const std::string& bytes) {
  auto field = [&](size_t off, size_t width) {
    std::string f = bytes.substr(off, width);
    size_t nul = f.find('\0');
    EXPECT_NE(nul, std::string::npos) << "field at " << off << " has no NUL";
    return f.substr(0, nul);
  };
  Fts0001 p{field(0, 36), field(36, 36), field(72, 72), field(144, 20), bytes.substr(190), bytes};
  EXPECT_EQ(p.text.find('\0'), p.text.size() - 1) << "the text holds exactly one NUL, at its end";
  // The closing NUL is dropped so tests compare the text alone.
  p.text.pop_back();
  return p;
}

// Each of the 24 files is read, merged into its own header, written to out/ and must match byte
// for byte, the long bodies of every third message included.
TEST_F(MsgFileTest, MessageReadAndWrittenBackIsByteIdentical) {
  fixture::MsgDirOptions options;
  options.messages = 24;
  options.longBodyEvery = 3;
  for (const fixture::FixtureMessage& f : fixture::WriteMsgDirectory(in, options)) {
    const std::string name = MsgFileName(f.number);
    MsgHeader h = ReadOk(in + name);
    // The header read from disk supplies every byte that the current message does not set, as the
    // next test shows for times read, destination zone and reply link.
    MsgHeaderFromMessage(h);
    ASSERT_TRUE(MsgWriteMessage(out, f.number, h));
    ASSERT_EQ(t.Read("out/" + name), t.Read("in/" + name)) << name;
  }
  // Exactly 24 files means the writes left no work file in out/.
  EXPECT_EQ(Files(out).size(), 24u);  // no work file left behind
}

// timesRead, destZone and replyTo are set as another program would write them. After only the
// subject changes, every byte outside the 72-byte subject field at offset 72 must be as read.
TEST_F(MsgFileTest, AChangedFieldChangesOnlyItsBytes) {
  fixture::FixtureMessage f = fixture::MakeMessages({})[0];
  f.timesRead = 4;
  f.destZone = 2;  // the extension as another program wrote it
  f.replyTo = 9;
  t.Write("in/1.MSG", fixture::EncodeMsgFile(f));
  MsgHeader h = ReadOk(in + "1.MSG");
  Msg().subject = "Re: New";
  MsgHeaderFromMessage(h);
  ASSERT_TRUE(MsgWriteMessage(out, 1, h));
  std::string before = t.Read("in/1.MSG"), after = t.Read("out/1.MSG");
  EXPECT_EQ(after.substr(0, 72), before.substr(0, 72));
  EXPECT_EQ(after.substr(144), before.substr(144));
  // The new subject is padded with NULs to the field's width: 7 bytes of text plus 65 NULs make
  // 72.
  EXPECT_EQ(after.substr(72, 72), "Re: New" + std::string(65, '\0'));
}

TEST_F(MsgFileTest, NewMessageFollowsFts0001) {
  CurrentMessage& m = Msg();
  m.kind = kTranslatedNetmail;
  m.fromName = std::string(36, 'F');  // no room for the NUL: cut
  m.toName = "Sysop";
  m.subject = "Gated mail";
  m.date = "05 Mar 24  14:07:09";
  m.fromAddress = FtnStrToAddr("2:280/1.4");
  m.toAddress = FtnStrToAddr("1:1/2");
  m.attributes = kAttrPrivate | kAttrLocal;
  // The AREA: line is added among the kludges, yet the expected text below has no trace of it.
  MsgsAddText(kKludgeLine, "AREA:NOT.WRITTEN");
  MsgsAddText(kKludgeLine, "\001INTL 1:1/2 2:280/1");
  MsgsAddText(kKludgeLine, "\001FMPT 4");
  MsgsAddText(kBodyLine, std::string("a NUL") + '\0' + " inside");
  MsgsAddText(kTrailerLine, "--- Korvane 0.92 gamma");
  // MsgNewHeader starts from an empty header, so every header word checked below comes from the
  // current message.
  ASSERT_TRUE(MsgWriteMessage(out, 3, MsgNewHeader()));

  Fts0001 p = Parse(t.Read("out/3.MSG"));
  // A 36-byte name leaves no room for the NUL in the 36-byte field, so 35 bytes are kept.
  EXPECT_EQ(p.from, std::string(35, 'F'));
  EXPECT_EQ(p.to, "Sysop");
  EXPECT_EQ(p.date, "05 Mar 24  14:07:09");
  // Lines are joined with carriage returns in the order kludges, body, trailer. The NUL inside the
  // body line is dropped, joining "a NUL" and " inside".
  EXPECT_EQ(p.text, "\001INTL 1:1/2 2:280/1\r\001FMPT 4\ra NUL inside\r--- Korvane 0.92 gamma\r");
  EXPECT_EQ(p.word(msghdr::OrigNet), 280);
  EXPECT_EQ(p.word(msghdr::OrigNode), 1);
  EXPECT_EQ(p.word(msghdr::DestNet), 1);
  EXPECT_EQ(p.word(msghdr::DestNode), 2);
  // Zone and point are also written into the header words, not only into the INTL and FMPT
  // kludges.
  EXPECT_EQ(p.word(msghdr::OrigZone), 2);
  EXPECT_EQ(p.word(msghdr::OrigPoint), 4);
  EXPECT_EQ(p.word(msghdr::DestZone), 1);
  EXPECT_EQ(p.word(msghdr::Attributes), kAttrPrivate | kAttrLocal);

  // Reading the written file back must give the same addresses, 2:280/1.4 and 1:1/2.
  ReadOk(out + "3.MSG");
  EXPECT_EQ(FtnAddrToStr(Msg().fromAddress), "2:280/1.4");
  EXPECT_EQ(FtnAddrToStr(Msg().toAddress), "1:1/2");
}

// A lower-case 5.msg already holds message 5. The write must refuse, keep that content and create
// no other file. The log names 5.MSG in upper case with dos=17.
TEST_F(MsgFileTest, AnExistingMessageIsNeverReplaced) {
  t.Write("out/5.msg", "someone else's");
  MsgsAddText(kBodyLine, "text");
  EXPECT_FALSE(MsgWriteMessage(out, 5, MsgNewHeader()));
  EXPECT_EQ(t.Read("out/5.msg"), "someone else's");
  EXPECT_EQ(Files(out), std::vector<std::string>{"5.msg"});
  EXPECT_NE(Log().find("[MsgWriteMessage] Unable to store " + out + "5.MSG (dos=17)"), std::string::npos);
}

// MsgUpdateLinks writes its two words low byte first at offsets 184 and 188: 0x0102 becomes 02 01
// and 0x0304 becomes 04 03. Every other byte stays as it was.
TEST_F(MsgFileTest, LinksWrittenInPlaceOnlyIntoWholeHeaders) {
  fixture::FixtureMessage f = fixture::MakeMessages({})[0];
  t.Write("in/1.MSG", fixture::EncodeMsgFile(f));
  t.Write("in/2.MSG", std::string(189, 'x'));
  const std::string before = t.Read("in/1.MSG");
  ASSERT_TRUE(MsgUpdateLinks(in, "1.MSG", 0x0102, 0x0304));
  std::string after = before;
  after.replace(184, 2, "\x02\x01");
  after.replace(188, 2, "\x04\x03");
  EXPECT_EQ(t.Read("in/1.MSG"), after);

  // A 189-byte file has no whole header and is refused unchanged. A missing file is refused
  // without being created. Both failures are logged under [Link/UpdateMessage].
  EXPECT_FALSE(MsgUpdateLinks(in, "2.MSG", 1, 2));
  EXPECT_FALSE(MsgUpdateLinks(in, "3.MSG", 1, 2));
  EXPECT_EQ(t.Read("in/2.MSG"), std::string(189, 'x'));
  EXPECT_FALSE(t.Exists("in/3.MSG"));
  std::string log = Log();
  EXPECT_NE(log.find("[Link/UpdateMessage] Unable to update " + in + "2.MSG (dos=100)"), std::string::npos) << log;
  EXPECT_NE(log.find("[Link/UpdateMessage] Unable to open " + in + "3.MSG (dos=2:File not found)"), std::string::npos);
}

}  // namespace
}  // namespace korv
