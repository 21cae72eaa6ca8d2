/*
 * Exercises the JAM base code on files on disk. A fixture writes and reads the header, text, index
 * and last-read files. The tests check what JamSaveMessage adds, how the index and header walkers
 * read a base written by another program, and how locks, damage and failed writes leave the files.
 * JamTest builds on BaseTest: Compose fills the current message, Save stores it into AREA, and
 * Files takes a snapshot of all four files so that a refused save can be shown to have changed
 * nothing. Shared opens through JamCurrent are closed before the next save.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/jam_fixture.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_lastread.h"
#include "msgbase/jam_read.h"
#include "msgbase/jam_write.h"
#include "platform/filelock.h"
#include "runtime/ftnserial.h"
#include "core/log.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database_records.h"
#include "tests/msgbase/base_fixture.h"

namespace korv {
namespace {


class JamTest : public test::BaseTest {
 protected:
  // Stores the current message as area FIDO.TEST into the base at path base.
  bool Save() { return JamSaveMessage("FIDO.TEST", base); }
  // Joins the four files with a separator, so one string comparison shows whether any of them
  // changed.
  std::string Files() {
    std::string all;
    for (const char* ext : {".JHR", ".JDT", ".JDX", ".JLR"}) all += t.Read(std::string("AREA") + ext) + '|';
    return all;
  }
};

// JamCrc ignores letter case and trailing blanks, and empty text gives FFFFFFFF. JamSeconds counts
// seconds from 1970 and reaches 4294967295 at the last date shown. JamAttributes maps message
// attribute bits to JAM bits, and its second argument chooses between the 0x02000000 and
// 0x01000000 bits seen in the two results.
TEST_F(JamTest, LayoutHelpers) {
  EXPECT_EQ(JamCrc(""), 0xFFFFFFFFu);
  EXPECT_EQ(JamCrc("Tomas Lindqvist  "), JamCrc("tomas lindqvist"));
  EXPECT_EQ(JamCrc("Tomas Lindqvist"), fixture::JamFixtureCrc("Tomas Lindqvist"));
  EXPECT_EQ(JamSeconds({1970, 1, 1, 0, 0, 0, 0}), 0);
  EXPECT_EQ(JamSeconds({2024, 3, 5, 13, 45, 6, 0}), 1709646306);
  EXPECT_EQ(JamSeconds({2106, 2, 7, 6, 28, 15, 0}), 4294967295);  // the last second a JAM date holds
  EXPECT_EQ(JamAttributes(0x0001 | 0x0004 | 0x0008 | 0x0010 | 0x0080 | 0x0100 | 0x0800 | 0x1000 | 0x0040, false),
            0x02000000u | 4 | 8 | 0x10 | 0x2000 | 0x20 | 1 | 0x1000 | 0x10000 | 0x40000);
  EXPECT_EQ(JamAttributes(0x0002 | 0x0200 | 0x0020, true), 0x01000000u);  // crash, hold, in transit: not carried
}

// The first save creates the base, logs that it did so and also writes the last-read file. The
// header then shows base number 1, one active message, a modification counter of 1, and FFFFFFFF
// as its password CRC, the same value JamCrc gives for empty text.
TEST_F(JamTest, NewBaseAndAStoredMessageFollowTheLayout) {
  Compose(3);
  ASSERT_TRUE(Save());
  EXPECT_NE(Log().find("Created JAM messagebase for FIDO.TEST"), std::string::npos);
  EXPECT_TRUE(t.Exists("AREA.JLR"));
  fixture::JamFile f = fixture::ReadJamBase(base);
  ASSERT_EQ(f.problem, "");
  EXPECT_EQ(f.baseNumber, 1u);
  EXPECT_EQ(f.active, 1u);
  EXPECT_EQ(f.modCounter, 1u);
  EXPECT_EQ(f.passwordCrc, 0xFFFFFFFFu);
  ASSERT_EQ(f.messages.size(), 1u);
  const fixture::JamFileMessage& m = f.messages[0];
  using Sub = std::pair<uint16_t, std::string>;
  // The expected subfields are addresses, names, subject, MSGID, REPLY and PID, then the other
  // kludges. Those kludges lose their leading \001 and their keyword where a subfield type of
  // their own exists, so "FLAGS IMM" becomes 2003 "IMM". TZUTC stays whole as type 2000, and the
  // SEEN-BY and PATH lines become 2001 and 2002.
  EXPECT_EQ(m.subfields, (std::vector<Sub>{{0, "2:280/1.4"}, {1, "2:281/7"}, {2, "Anna Berger"}, {3, "Tomas Lindqvist"},
                                          {6, "Mailer setup"}, {4, "2:280/1.4 5a000001"}, {5, "2:281/7 12345678"},
                                          {7, "Test 1"}, {2003, "IMM"}, {2000, "TZUTC: 0100"},
                                          {2001, "280/1 281/7"}, {2002, "280/1"}}));
  // The tear line is stored in the text followed by a CR, but the SEEN-BY and PATH lines are not.
  EXPECT_EQ(m.text, Body() + "--- Test\r");
  EXPECT_EQ(m.number, 1u);
  EXPECT_EQ(m.msgIdCrc, JamCrc("2:280/1.4 5a000001"));
  EXPECT_EQ(m.replyCrc, JamCrc("2:281/7 12345678"));
  EXPECT_EQ(m.attribute, 0x02000000u | 4 | 1);
  EXPECT_EQ(m.dateWritten, 1709646306u);
  EXPECT_EQ(m.passwordCrc, 0xFFFFFFFFu);
  EXPECT_EQ(m.cost, 3u);
  // There is one index record per message, holding the receiver's name CRC and the header offset.
  // The first message header follows the 1024-byte base header.
  EXPECT_EQ(f.index, (std::vector<std::pair<uint32_t, uint32_t>>{{JamCrc("Tomas Lindqvist"), 1024}}));
}

// With StripSeenBy set, a message with no body and no trailer stores no text, and its empty
// receiver is indexed as FFFFFFFF. The second message's only trailer line is SEEN-BY, so it gets
// neither a 2001 subfield nor any text.
TEST_F(JamTest, MessagesWithoutTextOrReceiverOrSeenBy) {
  Config().record.SetByte(cfg::StripSeenBy, 1);
  Compose(0);
  Msg().trailer.Clear();
  Msg().toName = "";
  ASSERT_TRUE(Save());
  MsgsAddText(kTrailerLine, "SEEN-BY: 280/1");
  ASSERT_TRUE(Save());
  fixture::JamFile f = fixture::ReadJamBase(base);
  ASSERT_EQ(f.problem, "");
  ASSERT_EQ(f.messages.size(), 2u);
  EXPECT_EQ(f.messages[0].textOffset, 0u);
  EXPECT_EQ(f.messages[0].textLength, 0u);
  EXPECT_EQ(f.index[0].first, 0xFFFFFFFFu);  // empty receiver
  EXPECT_EQ(f.messages[1].Subfield(2001), "");
  EXPECT_EQ(f.messages[1].text, "");
  EXPECT_EQ(f.messages[1].number, 2u);
}

// Under a 12000-byte limit, 435 lines of 70 bytes are stored as three messages. Each part gets a
// "(k/3)" subject prefix, a fresh MSGID counted on from serial 0x100 set in BaseTest (00000101,
// 00000102, 00000103) and a SPLIT kludge. Their texts joined give the body back.
TEST_F(JamTest, LongMessagesAreSplitWithFreshMsgids) {
  Config().record.SetLong(cfg::MaxJamLength, 12000);
  Compose(435);  // 30,450 bytes
  Msg().trailer.Clear();
  const std::string body = Body();
  ASSERT_TRUE(Save());
  fixture::JamFile f = fixture::ReadJamBase(base);
  ASSERT_EQ(f.problem, "");
  ASSERT_EQ(f.messages.size(), 3u);
  std::string joined;
  for (size_t k = 0; k < 3; ++k) {
    const fixture::JamFileMessage& m = f.messages[k];
    EXPECT_EQ(m.Subfield(6), "(" + std::to_string(k + 1) + "/3) Mailer setup");
    EXPECT_EQ(m.Subfield(4), "2:280/1.4 " + std::string("0000010") + char('1' + k));
    EXPECT_EQ(m.msgIdCrc, JamCrc(m.Subfield(4)));
    EXPECT_EQ(m.Subfield(2000).substr(0, 6), "SPLIT:");
    EXPECT_EQ(m.number, k + 1);
    joined += m.text;
  }
  EXPECT_EQ(joined, body);
  EXPECT_EQ(f.active, 3u);
  // A trailer at least as long as the limit: stored whole.
  Config().record.SetLong(cfg::MaxJamLength, 20);
  Compose(435);
  ASSERT_TRUE(Save());
  // That save adds a single message, making four in all.
  EXPECT_EQ(fixture::ReadJamBase(base).messages.size(), 4u);
}

// The fixture base numbers its 12 messages from 100, deletes every fourth one and gives every
// third one subfields longer than 255 bytes. It is read through both walkers and then extended by
// one save.
TEST_F(JamTest, ABaseOfAnotherProgramIsReadWholeAndKeptByteForByte) {
  fixture::JamOptions o;
  o.firstNumber = 100;
  o.deletedEvery = 4;
  o.longSubfieldEvery = 3;
  const std::vector<fixture::FixtureMessage> msgs = Messages(12);
  const std::vector<uint32_t> offsets = fixture::WriteJamBase(base, msgs, o);
  const std::string jhr = t.Read("AREA.JHR"), jdt = t.Read("AREA.JDT"), jdx = t.Read("AREA.JDX");
  // An index record of a missing number in the middle.
  std::string gap = jdx;
  // Index record 5, the eight bytes at offset 40, is overwritten with FF bytes, so the index
  // walker must pass over position 5.
  gap.replace(8 * 5, 8, std::string(8, '\xFF'));
  t.Write("AREA.JDX", gap);

  ASSERT_TRUE(JamCurrent().Open(JamMode::Shared, "FIDO.TEST", base));
  JamBase& b = JamCurrent();
  JamIndexWalker byIndex(b);
  std::vector<uint32_t> positions;
  uint32_t pos;
  JamIndexRecord r;
  while (byIndex.Next(pos, r)) positions.push_back(pos);
  EXPECT_EQ(positions, (std::vector<uint32_t>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
  JamHeaderWalker byHeader(b);
  JamMessage m;
  std::vector<uint32_t> seen;
  std::vector<JamSubfield> subfields;
  // The header walker visits headers in file order, so seen.size() is the 1-based count that picks
  // the expected receiver and the messages with long subfields.
  while (byHeader.Next(m)) {
    seen.push_back(m.offset);
    ASSERT_TRUE(JamParseSubfields(m.subfields, subfields));
    size_t longOnes = 0;
    for (const JamSubfield& sf : subfields) longOnes += sf.data.size() > 255;
    EXPECT_EQ(longOnes, seen.size() % 3 == 0 ? 2u : 0u);  // long kludge and SEEN-BY kept whole
    MsgsClear();
    JamSubfieldsToMessage(subfields);
    EXPECT_EQ(Msg().toName.str(), msgs[seen.size() - 1].to);
  }
  EXPECT_EQ(seen, offsets);
  EXPECT_EQ(byHeader.Skipped(), 0u);
  JamCurrent().Close();

  Compose(2);
  ASSERT_TRUE(Save());
  fixture::JamFile f = fixture::ReadJamBase(base);
  ASSERT_EQ(f.problem, "");
  // The 12 messages are numbered 100 to 111, so the new one gets 112.
  EXPECT_EQ(f.messages.back().number, 112u);
  // Every fourth message deleted leaves 9 of the 12 active, and the new message adds one.
  EXPECT_EQ(f.active, 9u + 1u);
  // Everything that was there stays, apart from the counts in the base header.
  const std::string jhrNow = t.Read("AREA.JHR");
  // Bytes 8 to 23 of the header file are the only ones that may change. The other files must keep
  // their old bytes as a prefix.
  EXPECT_TRUE(jhrNow.compare(24, jhr.size() - 24, jhr, 24) == 0);
  EXPECT_TRUE(jhrNow.compare(0, 8, jhr, 0, 8) == 0);
  EXPECT_TRUE(t.Read("AREA.JDT").compare(0, jdt.size(), jdt) == 0);
  EXPECT_TRUE(t.Read("AREA.JDX").compare(0, gap.size(), gap) == 0);
}

// Existing text and last-read files are kept and added to, not created again, so the new text
// starts at offset 20, right after the 20 old bytes.
TEST_F(JamTest, OnlyTheMissingFilesOfABaseAreCreated) {
  t.Write("AREA.JDT", "text of old messages");
  t.Write("AREA.JLR", std::string(16, '\x01'));
  Compose(1);
  ASSERT_TRUE(Save());
  EXPECT_EQ(t.Read("AREA.JDT").substr(0, 20), "text of old messages");
  EXPECT_EQ(t.Read("AREA.JLR"), std::string(16, '\x01'));
  EXPECT_EQ(fixture::ReadJamBase(base).messages[0].textOffset, 20u);
}

// An exclusive open blocks a second exclusive open and any save. The save retries, times out and
// logs both steps, and all four files stay as they were. Once the holder closes, the other open
// succeeds.
TEST_F(JamTest, ExclusiveModeHoldsTheLockUntilClose) {
  fixture::WriteJamBase(base, Messages(2));
  JamBase rewriting;
  ASSERT_TRUE(rewriting.Open(JamMode::Exclusive, "FIDO.TEST", base));
  JamBase other;
  EXPECT_FALSE(other.Open(JamMode::Exclusive, "FIDO.TEST", base));
  const std::string before = Files();
  Compose(1);
  EXPECT_FALSE(Save());
  EXPECT_TRUE(Files() == before);
  std::string log = Log();
  EXPECT_NE(log.find("[JAM] Found FIDO.TEST locked, retrying"), std::string::npos);
  EXPECT_NE(log.find("[JAM] Timeout on file lock request for " + base), std::string::npos);
  rewriting.Close();
  EXPECT_TRUE(other.Open(JamMode::Exclusive, "FIDO.TEST", base));
}

// Another program's rewrite holds the lock while it puts new files in place; the save that waited
// for the lock must store into the new files, not into the old ones nobody reads any more.
TEST_F(JamTest, ASaveThatWaitedOutAnotherProgramsRewriteGoesIntoTheNewFiles) {
  fixture::WriteJamBase(base, Messages(2));
  const std::string other = t / "NEW";
  fixture::WriteJamBase(other, Messages(3));
  // Holding the first byte of the old .JHR stands for another program's rewrite. After 300 ms the
  // thread moves NEW's three files into place, and only then closes the descriptor, which releases
  // the lock.
  int holder = open((base + ".JHR").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(holder));
  std::thread rewrite([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const char* ext : {".JHR", ".JDT", ".JDX"}) std::filesystem::rename(other + ext, base + ext);
    close(holder);
  });
  Compose(2);
  // The save waits for the lock and must then find the moved files: NEW's three messages plus this
  // one make four.
  EXPECT_TRUE(Save());
  rewrite.join();
  fixture::JamFile f = fixture::ReadJamBase(base);
  EXPECT_EQ(f.problem, "");
  ASSERT_EQ(f.messages.size(), 4u);
  EXPECT_EQ(f.messages.back().text, Body() + "--- Test\r");
  EXPECT_NE(Log().find("[JAM] Found FIDO.TEST locked, retrying"), std::string::npos);
}

// Each kind of damage is applied to a fresh three-message base. The save must then fail, log the
// damage and leave all four files untouched.
TEST_F(JamTest, ADamagedBaseRefusesTheSave) {
  struct Damage {
    const char* what;
    void (*apply)(std::string& jhr, std::string& jdx);
  } damages[] = {
      {"wrong signature", [](std::string& h, std::string&) { h[0] = 'X'; }},
      {"partial index record", [](std::string&, std::string& x) { x.resize(x.size() - 3); }},
      {"index past the header file", [](std::string&, std::string& x) { x.replace(x.size() - 4, 4, "\x00\x00\x10\x00"); }},
  };
  for (const Damage& d : damages) {
    fixture::WriteJamBase(base, Messages(3));
    std::string jhr = t.Read("AREA.JHR"), jdx = t.Read("AREA.JDX");
    d.apply(jhr, jdx);
    t.Write("AREA.JHR", jhr);
    t.Write("AREA.JDX", jdx);
    const std::string before = Files();
    Compose(1);
    EXPECT_FALSE(Save()) << d.what;
    EXPECT_TRUE(Files() == before) << d.what;
    EXPECT_NE(Log().find("[JAM] Damaged messagebase FIDO.TEST"), std::string::npos) << d.what;
  }
}

// A file size limit lets the text of the first split part be written but not the second. SIGXFSZ
// is ignored so that the write fails instead of ending the process. The limit and the handler are
// restored before the checks, which expect the base to be unchanged and to read with no problem.
TEST_F(JamTest, AFailedWriteTakesTheWholeSaveBack) {
  fixture::WriteJamBase(base, Messages(3));
  const std::string before = Files();
  Config().record.SetLong(cfg::MaxJamLength, 2000);
  Compose(100);  // several parts: the limit stops one after the first
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  struct rlimit limit {}, saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  ASSERT_LT(t.Read("AREA.JHR").size(), t.Read("AREA.JDT").size());
  // 2200 bytes leaves room for one part under the 2000-byte limit, but not for two.
  limit.rlim_cur = t.Read("AREA.JDT").size() + 2200;  // the first part's text fits, the second's does not
  setrlimit(RLIMIT_FSIZE, &limit);
  const bool saved1 = Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_FALSE(saved1);
  EXPECT_TRUE(Files() == before);
  EXPECT_NE(Log().find("[JAM] Unable to write text for FIDO.TEST"), std::string::npos);
  EXPECT_EQ(fixture::ReadJamBase(base).problem, "");
}

// The first subfield of message 2 starts 76 bytes into its header, and its length four bytes
// further on is set to 4096, more than its subfields hold. Message 4 loses its signature. The
// walker passes over both headers and counts them as skipped.
TEST_F(JamTest, DamagedHeadersAreReportedAndPassedOver) {
  fixture::JamOptions o;
  const std::vector<uint32_t> offsets = fixture::WriteJamBase(base, Messages(5), o);
  std::string jhr = t.Read("AREA.JHR");
  // Message 2: a subfield longer than the header's subfields; message 4: no signature.
  const size_t sub = offsets[1] + 76;
  jhr.replace(sub + 4, 4, std::string("\x00\x10\x00\x00", 4));
  jhr[offsets[3]] = 'j';
  t.Write("AREA.JHR", jhr);
  const std::string before = Files();
  ASSERT_TRUE(JamCurrent().Open(JamMode::Shared, "FIDO.TEST", base));
  JamHeaderWalker walk(JamCurrent());
  JamMessage m;
  std::vector<uint32_t> seen;
  while (walk.Next(m)) seen.push_back(m.offset);
  EXPECT_EQ(seen, (std::vector<uint32_t>{offsets[0], offsets[2], offsets[4]}));
  EXPECT_EQ(walk.Skipped(), 2u);
  // An index record past the header file, and a text past the text file.
  JamMsgHeader h;
  std::string subfields, text;
  // ReadMessage refuses a header offset that lies past the end of the header file.
  EXPECT_FALSE(JamCurrent().ReadMessage(uint32_t(jhr.size()) + 10, h, subfields));
  ASSERT_TRUE(JamCurrent().ReadMessage(offsets[0], h, subfields));
  EXPECT_TRUE(JamReadText(JamCurrent(), h, text));
  // With the text moved to 5 bytes before the end of the text file, the message's own length runs
  // past the end, so JamReadText fails and logs it.
  h.SetDword(jamhdr::TextOffset, uint32_t(t.Read("AREA.JDT").size()) - 5);
  EXPECT_FALSE(JamReadText(JamCurrent(), h, text));
  JamCurrent().Close();
  // Reading, including the failed reads, leaves every file unchanged.
  EXPECT_TRUE(Files() == before);
  const std::string log = Log();
  EXPECT_NE(log.find("[JAM] Damaged (too long) message header found in FIDO.TEST"), std::string::npos);
  EXPECT_NE(log.find("lies beyond the end of the text file in FIDO.TEST"), std::string::npos);
}

// Three 16-byte last-read records are written, each made of 8 bytes of its own number followed by
// lastRead 5 and highRead 9. Only record 1 is written back, so only byte 16 + 8 = 24, its
// lastRead, changes to 2.
TEST_F(JamTest, LastReadRecordsAreChangedInPlace) {
  std::string jlr;
  for (uint8_t i = 1; i <= 3; ++i) jlr += std::string(8, char(i)) + std::string("\x05\0\0\0\x09\0\0\0", 8);
  t.Write("AREA.JLR", jlr);
  std::vector<JamLastRead> records;
  ASSERT_EQ(JamReadLastRead(base, "FIDO.TEST", records), JamLastReadStatus::Read);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].lastRead, 5u);
  EXPECT_EQ(records[1].highRead, 9u);
  records[1].lastRead = 2;
  ASSERT_TRUE(JamWriteLastRead(base, "FIDO.TEST", records, {1}));
  std::string expected = jlr;
  expected[16 + 8] = 2;
  EXPECT_EQ(t.Read("AREA.JLR"), expected);

  // A file of 48 + 3 = 51 bytes, which is not a multiple of 16, is reported as unusable and left
  // as it is. A missing file gives a status of its own.
  t.Write("AREA.JLR", jlr + "odd");
  EXPECT_EQ(JamReadLastRead(base, "FIDO.TEST", records), JamLastReadStatus::Unusable);
  EXPECT_EQ(t.Read("AREA.JLR"), jlr + "odd");
  EXPECT_NE(Log().find("has a wrong size (51 bytes); left as it is"), std::string::npos);
  std::filesystem::remove(t / "AREA.JLR");
  EXPECT_EQ(JamReadLastRead(base, "FIDO.TEST", records), JamLastReadStatus::Missing);
}

}  // namespace
}  // namespace korv
