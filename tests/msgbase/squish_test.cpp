/*
 * Tests saving into a Squish message base: a data file of linked frames after a 256-byte header,
 * plus an index file. The paths tested are SquishSaveMessage, SquishRebuildIndex and SquishWalker.
 * Bases come from the save itself or from the fixture, written as another program would, and are
 * then damaged or changed on disk. fixture::ReadSquishBase parses both files on its own, so
 * results are checked against the layout rather than against the writer. SquishCurrent() keeps the
 * base open between saves, so several tests close it before changing files; refused saves and
 * rebuilds must leave both files byte for byte.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/squish_fixture.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_rebuild.h"
#include "msgbase/squish_walk.h"
#include "msgbase/squish_write.h"
#include "platform/filelock.h"
#include "runtime/ftnserial.h"
#include "core/log.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database_records.h"
#include "tests/msgbase/base_fixture.h"

namespace korv {
namespace {


class SquishTest : public test::BaseTest {
 protected:
  // Concatenates both files, so one comparison shows whether either changed.
  std::string Files() { return t.Read("AREA.SQD") + t.Read("AREA.SQI"); }
};

TEST_F(SquishTest, LayoutHelpers) {
  EXPECT_EQ(SquishHash("All"), 26668u);  // ((97 << 4) + 108 << 4) + 108
  EXPECT_EQ(SquishHash("ALL"), 26668u);
  // Case does not change the hash, and even 20 letters keep it within 31 bits.
  EXPECT_EQ(SquishHash(std::string(20, 'z')), SquishHash(std::string(20, 'Z')));
  EXPECT_LE(SquishHash(std::string(20, 'z')), 0x7FFFFFFFu);
  // Date in the low word, time in the high word.
  EXPECT_EQ(SquishStamp(FtsDateFields("05 Mar 24  13:45:06")), (13u << 11 | 45u << 5 | 3u) << 16 | (44u << 9 | 3u << 5 | 5u));
  LocalTime t = FtsDateFields("31 Xyz 95");  // unknown month: December; short text: zeros
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.year, 1995);
  EXPECT_EQ(t.hour, 0);
}

TEST_F(SquishTest, NewBaseAndAStoredMessageFollowTheLayout) {
  // The first save creates the base and logs the area it was created for.
  Compose(3);
  ASSERT_TRUE(SquishSaveMessage(area));
  EXPECT_NE(Log().find("Creating squish areafile for FIDO.TEST"), std::string::npos);

  fixture::SquishFile s = fixture::ReadSquishBase(base);
  ASSERT_EQ(s.problem, "");
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.numMsgs, 1u);
  EXPECT_EQ(s.highMsg, 1u);
  EXPECT_EQ(s.nextUid, 2u);
  const fixture::SquishFileFrame& f = s.messages[0];
  // The only frame starts right after the 256-byte base header; with no slack, its frame length
  // equals its message length.
  EXPECT_EQ(f.offset, 256u);
  EXPECT_EQ(s.end, t.Read("AREA.SQD").size());
  EXPECT_EQ(f.frameLength, f.msgLength);
  EXPECT_EQ(f.from, "Anna Berger");
  EXPECT_EQ(f.to, "Tomas Lindqvist");
  EXPECT_EQ(f.subject, "Mailer setup");
  EXPECT_EQ(f.ftsDate, "05 Mar 24  13:45:06");
  EXPECT_EQ(f.attributes, 0x0101u);
  EXPECT_EQ(f.orig[1], 280);
  EXPECT_EQ(f.orig[3], 4);
  EXPECT_EQ(f.dest[2], 7);
  EXPECT_EQ(f.dateWritten, SquishStamp(FtsDateFields("05 Mar 24  13:45:06")));
  // Kludges follow each other in the control field, each starting with 0x01 and without carriage
  // returns, closed by one NUL. PATH stays in the text after the trailer.
  EXPECT_EQ(f.control, std::string("\001MSGID: 2:280/1.4 5a000001\001REPLY: 2:281/7 12345678\001PID: Test 1"
                                   "\001FLAGS IMM\001TZUTC: 0100") + '\0');
  EXPECT_EQ(f.text, Body() + "--- Test\rSEEN-BY: 280/1 281/7\r\001PATH: 280/1\r" + '\0');
  // One index record: the frame's offset, UMSGID 1 and the hash of the to name.
  EXPECT_EQ(s.indexOffsets, std::vector<uint32_t>{256});
  EXPECT_EQ(s.indexUids, std::vector<uint32_t>{1});
  EXPECT_EQ(s.indexHashes, std::vector<uint32_t>{SquishHash("Tomas Lindqvist")});
}

TEST_F(SquishTest, NamesFillTheirFieldsAndSeenByCanBeStripped) {
  Compose(1);
  Msg().fromName = std::string(36, 'F');
  Msg().toName = std::string(35, 'T');
  Config().record.SetByte(cfg::StripSeenBy, 1);
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  const std::string sqd = t.Read("AREA.SQD");
  // The from field starts at 256 + 28 + 4: the frame's offset, the 28-byte frame header, then 4
  // bytes into the message header. The to field follows 36 bytes later.
  EXPECT_EQ(sqd.substr(256 + 28 + 4, 36), std::string(36, 'F'));  // no NUL when it fills the field
  EXPECT_EQ(sqd.substr(256 + 28 + 40, 36), std::string(35, 'T') + '\0');
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  // With StripSeenBy set, the SEEN-BY line is gone but PATH is kept.
  EXPECT_EQ(s.messages[0].text, Body() + "--- Test\r\001PATH: 280/1\r" + '\0');
}

TEST_F(SquishTest, LongMessagesAreSplitIntoNumberedParts) {
  Config().record.SetLong(cfg::MaxSquishLength, 5000);
  // 430 lines of 70 bytes each.
  Compose(430);  // 30,100 bytes of body
  const std::string body = Body();
  ASSERT_TRUE(SquishSaveMessage(area));
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  ASSERT_EQ(s.problem, "");
  ASSERT_GT(s.messages.size(), 6u);
  const size_t n = s.messages.size();
  std::string joined;
  for (size_t k = 0; k < n; ++k) {
    const fixture::SquishFileFrame& f = s.messages[k];
    // Parts are numbered from 1 with their count; the first of seven, for example, has "(1/7) "
    // before the subject.
    const std::string tag = "(" + std::to_string(k + 1) + "/" + std::to_string(n) + ") ";
    EXPECT_EQ(f.subject, tag + "Mailer setup");
    const std::string split = FtnSplitKludge(int(k + 1), int(n), Msg().fromAddress);
    EXPECT_NE(f.control.find(split.substr(0, 9)), std::string::npos) << k;
    EXPECT_EQ(f.control.substr(f.control.size() - 2), std::string("\r") + '\0');
    // A part may pass the limit by at most 238 bytes, the message header in the overhead used
    // further down.
    EXPECT_LE(f.msgLength, 5000u + 238u);
    std::string text = f.text.substr(0, f.text.size() - 1);  // without the NUL
    const std::string trailer = "--- Test\rSEEN-BY: 280/1 281/7\r\001PATH: 280/1\r";
    ASSERT_EQ(text.substr(text.size() - trailer.size()), trailer);
    // Every part repeats the whole trailer, so only the bodies, joined in order, must rebuild the
    // original.
    joined += text.substr(0, text.size() - trailer.size());
  }
  EXPECT_EQ(joined, body);  // nothing lost, nothing doubled
  EXPECT_EQ(s.indexUids.size(), n);
}

TEST_F(SquishTest, SplittingEdgeCases) {
  struct Case {
    int32_t max;
    int bodyLines;
    int trailerLines;  // extra 70-byte trailer lines
    size_t parts;
    bool toldWhole;
  } cases[] = {
      {12000, 4, 0, 1, false},     // fits: one message, no number
      {0, 400, 0, 1, false},       // no limit
      {5000, 0, 0, 1, false},      // an empty body is still stored
      {5000, 200, 67, 1, true},    // trailer leaves no room: stored whole, said once
      {5000, 71, 0, 2, false},     // just over one part's room
  };
  for (const Case& c : cases) {
    // Each case starts with no base: the open one is closed, both files are removed and the log is
    // read to empty it.
    SquishCurrent().Close();
    std::filesystem::remove(t / "AREA.SQD");
    std::filesystem::remove(t / "AREA.SQI");
    Log();
    Config().record.SetLong(cfg::MaxSquishLength, c.max);
    Compose(c.bodyLines);
    // Each extra line is 69 characters plus its line end, so 67 of them add 4690 bytes of trailer.
    for (int i = 0; i < c.trailerLines; ++i) MsgsAddText(kTrailerLine, "SEEN-BY: " + std::string(60, '1'));
    ASSERT_TRUE(SquishSaveMessage(area)) << c.max << "/" << c.bodyLines;
    fixture::SquishFile s = fixture::ReadSquishBase(base);
    EXPECT_EQ(s.problem, "");
    EXPECT_EQ(s.messages.size(), c.parts) << c.max << "/" << c.bodyLines;
    // The "No room to split" line appears exactly in the case that is stored whole.
    EXPECT_EQ(Log().find("[SquishSaveMessage] No room to split") != std::string::npos, c.toldWhole);
  }
}

TEST_F(SquishTest, FreeFramesAreReusedOnlyWhenLonger) {
  // A base another program wrote: ten messages, every third one freed, frames with 40 spare bytes.
  fixture::SquishOptions o;
  o.slack = 40;
  o.freeEvery = 3;
  fixture::WriteSquishBase(base, Messages(10), o);
  fixture::SquishFile before = fixture::ReadSquishBase(base);
  ASSERT_EQ(before.problem, "");
  ASSERT_EQ(before.free.size(), 3u);
  const std::string old = t.Read("AREA.SQD");

  // Exactly the length of the first free frame: not taken; one byte less: taken.
  for (uint32_t shorter : {0u, 1u}) {
    fixture::SquishFile s = fixture::ReadSquishBase(base);
    const uint32_t room = s.free[0].frameLength;
    Compose(0);
    Msg().kludges.Clear();
    Msg().trailer.Clear();
    const uint32_t overhead = 238 + 1 + 1;  // header, empty control and text NULs
    // The body is sized so the message length is room - shorter. Each line of n bytes is added as
    // n - 1 characters, its line end making the nth, in lines of at most 200. For example, room
    // 500 with shorter 1 gives 259 body bytes as lines of 200 and 59.
    for (uint32_t body = room - shorter - overhead; body > 0;) {
      const uint32_t line = std::min(body, 200u);
      MsgsAddText(kBodyLine, std::string(line - 1, 'b'));
      body -= line;
    }
    ASSERT_TRUE(SquishSaveMessage(area));
    SquishCurrent().Close();
    fixture::SquishFile after = fixture::ReadSquishBase(base);
    ASSERT_EQ(after.problem, "");
    // The new message lands in that free frame only when it is shorter than the frame.
    EXPECT_EQ(after.messages.back().offset == s.free[0].offset, shorter == 1) << shorter;
    if (shorter == 1) {
      EXPECT_EQ(after.messages.back().frameLength, room);  // a reused frame keeps its length
      EXPECT_EQ(after.free.size(), s.free.size() - 1);
    }
  }
  // The messages of the other program are untouched, byte for byte.
  const std::string now = t.Read("AREA.SQD");
  for (const fixture::SquishFileFrame& f : before.messages) {
    // Each frame is compared from past its 28-byte frame header, over its frame length.
    const size_t from = f.offset + 28, size = f.frameLength;
    EXPECT_TRUE(now.substr(from, size) == old.substr(from, size)) << f.offset;
  }
  fixture::SquishFile after = fixture::ReadSquishBase(base);
  // Two saves came after the other program's messages, so the last index entry is nextUid + 1.
  EXPECT_EQ(after.indexUids.back(), before.nextUid + 1);
}

TEST_F(SquishTest, TheLimitDeletesTheFirstMessage) {
  const std::vector<uint32_t> offsets = fixture::WriteSquishBase(base, Messages(3));
  // A limit of 3 with three messages stored makes the save delete the first one.
  area.SetWord(area::FidoLimit, 3);
  Compose(2);
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  ASSERT_EQ(s.problem, "");
  EXPECT_EQ(s.numMsgs, 3u);
  EXPECT_EQ(s.highMsg, 3u);
  // The freed frame is long enough for the new message and takes it.
  ASSERT_EQ(s.messages.size(), 3u);
  EXPECT_EQ(s.messages[0].offset, offsets[1]);
  EXPECT_EQ(s.messages[2].offset, offsets[0]);
  EXPECT_TRUE(s.free.empty());
  // The index follows the chain: the old second and third, then the new message in the first one's
  // frame.
  EXPECT_EQ(s.indexOffsets, (std::vector<uint32_t>{offsets[1], offsets[2], offsets[0]}));
}

TEST_F(SquishTest, ALockedBaseIsLeftAloneAfterTheRetries) {
  fixture::WriteSquishBase(base, Messages(2));
  const std::string before = Files();
  // The lock is taken on a separate descriptor, as another program would hold it.
  int other = open((base + ".SQD").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(other));
  Compose(2);
  EXPECT_FALSE(SquishSaveMessage(area));
  close(other);
  // When the retries run out, neither file is changed.
  EXPECT_TRUE(Files() == before);
  std::string log = Log();
  EXPECT_NE(log.find("Squish! Found " + base + " locked, retrying"), std::string::npos);
  EXPECT_NE(log.find("[SquishSaveMessage] Unable to lock FIDO.TEST"), std::string::npos);
}

// What a save cut short leaves (a kill or a full disk between its writes) does not stop the next
// save: a frame linked behind the last one but not counted by the header is taken back, and a
// header whose UMSGID counter fell behind its index never hands out a UMSGID twice.
TEST_F(SquishTest, TheNextSaveRecoversFromASaveCutShort) {
  fixture::WriteSquishBase(base, Messages(2));
  // The header and index are kept from before the next save, to be put back after it.
  const std::string header = t.Read("AREA.SQD").substr(0, 256), index = t.Read("AREA.SQI");
  Compose(2);
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  std::string sqd = t.Read("AREA.SQD");
  t.Write("AREA.SQD", header + sqd.substr(256));  // the header write never happened
  // With the old header and index back, the new frame is linked behind the last one but not
  // counted, as a save cut short between its writes leaves it.
  t.Write("AREA.SQI", index);
  Compose(2);
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  EXPECT_NE(Log().find("[Squish] Took back a message whose save was cut short in " + base), std::string::npos);
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  ASSERT_EQ(s.problem, "");
  // The frame taken back does not count twice: the two old messages and the newest save make
  // three.
  EXPECT_EQ(s.messages.size(), 3u);

  sqd = t.Read("AREA.SQD");
  sqd.replace(20, 4, std::string("\x01\0\0\0", 4));  // the counter behind the index's UMSGIDs
  t.Write("AREA.SQD", sqd);
  Compose(1);
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  s = fixture::ReadSquishBase(base);
  std::vector<uint32_t> uids = s.indexUids;
  std::sort(uids.begin(), uids.end());
  // After sorting, no two neighbours are equal, so no UMSGID was handed out twice.
  EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
}

// Damage another program or a crash may leave; a save must refuse and change nothing.
TEST_F(SquishTest, ADamagedBaseRefusesTheSave) {
  struct Damage {
    const char* what;
    void (*apply)(std::string& sqd, std::string& sqi, const std::vector<uint32_t>& frames);
    const char* logged;
  } damages[] = {
      {"free chain loops", [](std::string& d, std::string&, const std::vector<uint32_t>&) {
         // The first free frame's offset is taken from header bytes 112 to 114, low byte first.
         uint32_t firstFree = uint8_t(d[112]) | uint8_t(d[113]) << 8 | uint8_t(d[114]) << 16;
         d.replace(firstFree + 4, 4, d.substr(112, 4));  // its next is itself
       }, "Mingled (what?!)"},
      {"last frame beyond the file", [](std::string& d, std::string&, const std::vector<uint32_t>&) {
         d.replace(108, 4, std::string("\xF0\xFF\x0F\x00", 4));
       }, "Damaged base header"},
      {"last frame with a wrong id", [](std::string& d, std::string&, const std::vector<uint32_t>& f) {
         d[f.back()] = 'X';
       }, "Mingled (what?!)"},
      {"last frame not at the chain's end", [](std::string& d, std::string&, const std::vector<uint32_t>& f) {
         // Header offset 108 now names the first frame, which is not at the end of the chain.
         d.replace(108, 4, d.substr(f[0] + 0, 0) + std::string(reinterpret_cast<const char*>(&f[0]), 4));
       }, "Mingled (what?!)"},
      {"impossible message count", [](std::string& d, std::string&, const std::vector<uint32_t>&) {
         d.replace(4, 4, std::string("\x00\x00\x01\x00", 4));
       }, "Damaged base header"},
      {"truncated index", [](std::string&, std::string& i, const std::vector<uint32_t>&) { i.resize(i.size() - 5); },
       "ends in a partial record"},
  };
  // Each damage gets a fresh base of seven messages with every third freed, so damages never add
  // up.
  for (const Damage& d : damages) {
    SquishCurrent().Close();
    fixture::SquishOptions o;
    o.freeEvery = 3;
    std::vector<uint32_t> frames = fixture::WriteSquishBase(base, Messages(7), o);
    std::string sqd = t.Read("AREA.SQD"), sqi = t.Read("AREA.SQI");
    d.apply(sqd, sqi, frames);
    t.Write("AREA.SQD", sqd);
    t.Write("AREA.SQI", sqi);
    Log();
    Compose(1);
    Msg().body.Clear();
    MsgsAddText(kBodyLine, "short");  // would fit any free frame
    EXPECT_FALSE(SquishSaveMessage(area)) << d.what;
    // Both files must be byte for byte as they were after the damage.
    EXPECT_TRUE(t.Read("AREA.SQD") == sqd) << d.what;
    EXPECT_TRUE(t.Read("AREA.SQI") == sqi) << d.what;
    std::string log = Log();
    EXPECT_NE(log.find(d.logged), std::string::npos) << d.what << "\n" << log;
    EXPECT_NE(log.find(base), std::string::npos) << d.what;
  }
}

TEST_F(SquishTest, WalkerFollowsTheChainAndStopsAtDamage) {
  std::vector<uint32_t> frames = fixture::WriteSquishBase(base, Messages(5));
  ASSERT_TRUE(SquishCurrent().OpenExisting(base));
  SquishBase& b = SquishCurrent();
  auto walk = [&](std::vector<uint32_t>& seen) {
    // Follows the message chain from the header's first frame, bounded by the base's frame limit.
    SquishWalker w(b.DataFd(), b.FrameLimit(), b.Header().Dword(sqbase::FirstFrame), SquishChain::Messages, base);
    SquishFrame f;
    SquishMsgHeader h;
    while (w.Next(f, &h)) seen.push_back(f.offset);
    return w.Damaged();
  };
  std::vector<uint32_t> seen;
  EXPECT_FALSE(walk(seen));
  EXPECT_EQ(seen, frames);
  // The fourth frame's next link points back to the second: a loop the walk must not follow.
  SquishFrameHeader fh;
  ASSERT_TRUE(b.ReadFrame(frames[3], fh));
  fh.SetDword(sqframe::Next, frames[1]);
  ASSERT_TRUE(b.WriteFrame(frames[3], fh));
  seen.clear();
  EXPECT_TRUE(walk(seen));
  // The walk yields the four frames up to the one whose link loops back, then reports damage.
  EXPECT_EQ(seen, std::vector<uint32_t>(frames.begin(), frames.begin() + 4));
  EXPECT_NE(Log().find("[Squish] Mingled (what?!) squish frame found! Please rebuild " + base + " !"), std::string::npos);
}

TEST_F(SquishTest, RebuildMakesTheIndexAgreeWithTheFrames) {
  fixture::SquishOptions o;
  o.freeEvery = 4;
  // Twelve messages with every fourth freed; frames holds the offsets the index must list, in
  // order.
  const std::vector<uint32_t> frames = fixture::WriteSquishBase(base, Messages(12), o);
  const std::vector<fixture::FixtureMessage> msgs = Messages(12);
  fixture::SquishFile before = fixture::ReadSquishBase(base);
  const std::string whole = t.Read("AREA.SQI");
  struct Case {
    std::string index;
    size_t kept;  // UMSGIDs the old index still vouches for
  } cases[] = {{std::string(40, '\x07'), 0}, {std::string(), 0}, {whole.substr(0, 30), 2}};
  for (const Case& c : cases) {
    t.Write("AREA.SQI", c.index);
    // The header's UMSGID counter before the rebuild.
    const uint32_t uid = fixture::ReadSquishBase(base).nextUid;
    ASSERT_TRUE(SquishRebuildIndex(area));
    fixture::SquishFile s = fixture::ReadSquishBase(base);
    EXPECT_EQ(s.problem, "");
    EXPECT_EQ(s.indexOffsets, frames);
    ASSERT_EQ(s.indexUids.size(), frames.size());
    for (size_t i = 0; i < c.kept; ++i) EXPECT_EQ(s.indexUids[i], before.indexUids[i]);
    EXPECT_EQ(s.indexUids[c.kept], uid);  // new UMSGIDs from the header's counter
    // The counter advances once for each frame given a new UMSGID.
    EXPECT_EQ(s.nextUid, uid + frames.size() - c.kept);
    EXPECT_EQ(s.indexHashes[0], SquishHash(msgs[0].to));
  }
  // The rebuild leaves no AREA.$$$ work file behind.
  EXPECT_FALSE(t.Exists("AREA.$$$"));
  // A save works on the rebuilt base.
  Compose(1);
  EXPECT_TRUE(SquishSaveMessage(area));
}

// Readers keep last-read pointers and reply links by UMSGID: a rebuild of a sound index changes
// none of them, however often it runs, and an end of frames past the file is set right.
TEST_F(SquishTest, RebuildKeepsTheUmsgidsOfASoundIndex) {
  fixture::WriteSquishBase(base, Messages(5));
  std::string sqd = t.Read("AREA.SQD");
  sqd.replace(sqbase::EndFrame, 4, std::string("\xF0\xFF\x0F\x00", 4));  // past the file
  t.Write("AREA.SQD", sqd);
  const fixture::SquishFile before = fixture::ReadSquishBase(base);
  // Three runs in a row, so a rebuild of its own result must also keep the UMSGIDs.
  for (int run = 0; run < 3; ++run) ASSERT_TRUE(SquishRebuildIndex(area));
  const fixture::SquishFile after = fixture::ReadSquishBase(base);
  EXPECT_EQ(after.problem, "");
  EXPECT_EQ(after.indexUids, before.indexUids);
  EXPECT_EQ(after.nextUid, before.nextUid);
  // The end-of-frames field is set to the data file's actual size.
  EXPECT_EQ(GetDword(std::span(reinterpret_cast<const uint8_t*>(t.Read("AREA.SQD").data()), 256), sqbase::EndFrame),
            uint32_t(sqd.size()));
  Compose(1);
  EXPECT_TRUE(SquishSaveMessage(area));  // the base is usable again
}

TEST_F(SquishTest, RebuildRefusesADamagedChainAndRepairsCounts) {
  std::vector<uint32_t> frames = fixture::WriteSquishBase(base, Messages(4));
  std::string sqd = t.Read("AREA.SQD");
  sqd.replace(4, 4, std::string("\x09\x00\x00\x00", 4));  // nine messages claimed, four in the chain
  t.Write("AREA.SQD", sqd);
  ASSERT_TRUE(SquishRebuildIndex(area));
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  EXPECT_EQ(s.problem, "");
  EXPECT_EQ(s.numMsgs, 4u);
  // The rebuild logs the count it found against the count the header claimed.
  EXPECT_NE(Log().find("holds 4 messages; header said 9"), std::string::npos);

  sqd = t.Read("AREA.SQD");
  sqd.replace(frames[2] + 4, 4, std::string("\x10\x00\x00\x00", 4));  // next link into the header
  t.Write("AREA.SQD", sqd);
  const std::string sqi = t.Read("AREA.SQI");
  // A next link into the header makes the rebuild refuse and write neither file.
  EXPECT_FALSE(SquishRebuildIndex(area));
  EXPECT_TRUE(t.Read("AREA.SQI") == sqi);
  EXPECT_TRUE(t.Read("AREA.SQD") == sqd);
}

TEST_F(SquishTest, IndexesBeyondTheOldLimitWork) {
  fixture::WriteSquishBase(base, Messages(6000));  // 72,000 bytes of index
  Compose(2);
  ASSERT_TRUE(SquishSaveMessage(area));
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  EXPECT_EQ(s.problem, "");
  EXPECT_EQ(s.indexOffsets.size(), 6002u);
  // UMSGIDs go on from 6000 to 6002 after the two saves.
  EXPECT_EQ(s.indexUids.back(), 6002u);
}

TEST_F(SquishTest, ChangesOfAnotherProgramBetweenTwoSavesAreKept) {
  Compose(1);
  ASSERT_TRUE(SquishSaveMessage(area));
  // Another program appends a frame by the layout while our base stays open.
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  std::string sqd = t.Read("AREA.SQD");
  const uint32_t at = uint32_t(sqd.size());
  // Copies the first message's frame together with its 28-byte frame header.
  std::string frame = sqd.substr(s.messages[0].offset, 28 + s.messages[0].frameLength);
  // The copy's next link is cleared and its prev points at the frame at 256.
  frame.replace(4, 8, std::string("\0\0\0\0", 4) + std::string("\x00\x01\x00\x00", 4));  // prev = 256
  sqd += frame;
  // The frame at 256 links forward to the copy. Header offset 108 names the copy as last, 120 gets
  // the new end, 4 the count 2 and 20 the UMSGID counter 3.
  sqd.replace(256 + 4, 4, std::string(reinterpret_cast<const char*>(&at), 4));
  sqd.replace(108, 4, std::string(reinterpret_cast<const char*>(&at), 4));
  const uint32_t end = at + uint32_t(frame.size()), two = 2, three = 3;
  sqd.replace(120, 4, std::string(reinterpret_cast<const char*>(&end), 4));
  sqd.replace(4, 4, std::string(reinterpret_cast<const char*>(&two), 4));
  sqd.replace(20, 4, std::string(reinterpret_cast<const char*>(&three), 4));
  t.Write("AREA.SQD", sqd);
  // The open base must take up these header changes rather than overwrite them with what it held.
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  s = fixture::ReadSquishBase(base);
  EXPECT_EQ(s.problem, "");
  ASSERT_EQ(s.messages.size(), 3u);
  EXPECT_EQ(s.messages[1].offset, at);
  // The new message takes UMSGID 3, the counter the other program left.
  EXPECT_EQ(s.indexUids.back(), 3u);
}

TEST_F(SquishTest, ABaseReplacedBetweenTwoSavesIsOpenedAnew) {
  Compose(1);
  ASSERT_TRUE(SquishSaveMessage(area));
  // Another program's purge puts new files in place while our base stays open.
  const std::string other = t / "NEW";
  fixture::WriteSquishBase(other, Messages(2));
  // The renames replace both files while the base is still open from the first save.
  std::filesystem::rename(other + ".SQD", base + ".SQD");
  std::filesystem::rename(other + ".SQI", base + ".SQI");
  ASSERT_TRUE(SquishSaveMessage(area));
  SquishCurrent().Close();
  fixture::SquishFile s = fixture::ReadSquishBase(base);
  EXPECT_EQ(s.problem, "");
  EXPECT_EQ(s.messages.size(), 3u);
  // The save goes into the new base: its two messages keep UMSGIDs 1 and 2 and the new one gets 3.
  EXPECT_EQ(s.indexUids, (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace korv
