/*
 * Tests the record-file layer: files of fixed-size records after a header, reached through
 * numbered slots that RecOpen and RecCreate hand out and RecClose frees. The header is a length
 * byte and its text, padded with 0x1A bytes to 25 bytes. Records start at byte offset 26, and
 * RecCount is derived from the file size once RecSetSize sets the record length. Each slot
 * remembers its file position, which RecSeekCount exposes.
 */
#include "tdb/recfile.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

class RecFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Closes every slot, so a test that fails midway does not leave slots taken for the next test.
    for (int s = 1; s <= kRecSlots; ++s) RecClose(s);
  }
  TempDir t;
};

TEST_F(RecFileTest, HeaderPaddedWith1AAndCountsFromSize) {
  RecSlotResult r = RecCreate(t / "AREABASE.TDB", "Korvane AreaBase 0512", CreateMode::Exclusive);
  ASSERT_EQ(r.result, kRecOk);
  RecClose(r.slot);
  std::string bytes = t.Read("AREABASE.TDB");
  ASSERT_EQ(bytes.size(), 25u);
  // The first byte holds the header text's length, 21 here.
  EXPECT_EQ(bytes[0], 21);
  EXPECT_EQ(bytes.substr(1, 21), "Korvane AreaBase 0512");
  EXPECT_EQ(bytes.substr(22), "\x1A\x1A\x1A");

  struct Case {
    size_t size;
    int32_t count;
  } cases[] = {{25, 0}, {26, 0}, {26 + 12 - 1, 0}, {26 + 12, 1}, {26 + 12 + 3, 1}, {26 + 36, 3}};
  for (const Case& c : cases) {
    t.Write("S.TDB", std::string(c.size, '\0'));
    RecSlotResult s = RecOpen(t / "S.TDB");
    RecSetSize(s.slot, 12);
    EXPECT_EQ(RecCount(s.slot), c.count) << c.size;
    RecClose(s.slot);
  }
}

TEST_F(RecFileTest, ShortFileHasNoHeader) {
  // Files shorter than 25 bytes still open, but no header is read from them.
  for (size_t size : {0u, 1u, 24u}) {
    t.Write("X.TDB", std::string(size, 'A'));
    RecSlotResult s = RecOpen(t / "X.TDB");
    ASSERT_EQ(s.result, kRecOk);
    EXPECT_EQ(RecGetHeader(s.slot), "NO HEADER INSTALLED") << size;
    RecClose(s.slot);
  }
}

TEST_F(RecFileTest, EleventhOpenFailsWithoutTouchingTheFile) {
  t.Write("A.TDB", std::string(26, 'a'));
  // Slots are handed out in order, starting at 1.
  for (int i = 1; i <= kRecSlots; ++i) EXPECT_EQ(RecOpen(t / "A.TDB").slot, i);
  RecSlotResult r = RecOpen(t / "A.TDB");
  EXPECT_EQ(r.result, kRecNoSlot);
  // With no free slot, the create fails before the file is made.
  EXPECT_EQ(RecCreate(t / "B.TDB", "x", CreateMode::Exclusive).result, kRecNoSlot);
  EXPECT_FALSE(t.Exists("B.TDB"));
  RecClose(4);
  // The lowest free slot is reused.
  EXPECT_EQ(RecOpen(t / "A.TDB").slot, 4);  // the first free slot is taken
}

TEST_F(RecFileTest, MissingFileIsResultOneWithDosCodeTwo) {
  RecSlotResult r = RecOpen(t / "NONE.TDB");
  EXPECT_EQ(r.result, kRecOpenFailed);
  // A failed open reports DOS-style error code 2 through RecLastDosError.
  EXPECT_EQ(RecLastDosError(), 2);
  EXPECT_EQ(RecCreate(t / "NONE.TDB", "h", CreateMode::Exclusive).result, kRecOk);
  // An exclusive create fails once the file exists.
  EXPECT_EQ(RecCreate(t / "NONE.TDB", "h", CreateMode::Exclusive).result, kRecCreateFailed);
}

TEST_F(RecFileTest, ConsecutiveRecordsNeedNoSeek) {
  RecSlotResult r = RecCreate(t / "S.TDB", "Korvane SubscrBase 01", CreateMode::Exclusive);
  RecSetSize(r.slot, 12);
  std::vector<uint8_t> rec(12);
  for (uint8_t n = 1; n <= 3; ++n) {
    rec.assign(12, n);
    ASSERT_TRUE(RecWrite(r.slot, n, rec));
  }
  EXPECT_EQ(RecCount(r.slot), 3);
  // After this call, the next record access has to seek.
  RecGetHeader(r.slot);  // a header access forgets the position

  uint32_t before = RecSeekCount();
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_TRUE(RecRead(r.slot, n, rec));
    EXPECT_EQ(rec[0], n);
  }
  // Only the first of the three consecutive reads seeks, because each read leaves the position at
  // the next record.
  EXPECT_EQ(RecSeekCount() - before, 1u);

  before = RecSeekCount();
  RecRead(r.slot, 3, rec);
  RecRead(r.slot, 1, rec);
  // Reads out of order each need their own seek.
  EXPECT_EQ(RecSeekCount() - before, 2u);
}

TEST_F(RecFileTest, NeverReadsOrWritesOutsideARecord) {
  t.Write("S.TDB", std::string(26 + 12 + 5, 'x'));  // one record and a partial tail
  RecSlotResult r = RecOpen(t / "S.TDB");
  RecSetSize(r.slot, 12);
  std::vector<uint8_t> rec(12, 7), small(11);
  EXPECT_TRUE(RecRead(r.slot, 1, rec));
  // The file holds 43 bytes: the header area, one full 12-byte record and a 5-byte tail.
  EXPECT_FALSE(RecRead(r.slot, 2, rec));      // only the partial tail is there
  EXPECT_FALSE(RecRead(r.slot, 0, rec));      // records count from 1
  EXPECT_FALSE(RecRead(r.slot, 1, small));    // the buffer must hold a record
  EXPECT_FALSE(RecWrite(r.slot, 4, rec));     // no gap before the new record
  // Record 2 is written over the 5-byte tail, so the file grows to 26 + 24 = 50 bytes.
  EXPECT_TRUE(RecWrite(r.slot, 2, rec));      // count + 1 appends over the tail
  RecClose(r.slot);
  EXPECT_EQ(t.Read("S.TDB").size(), 26u + 24u);
}

TEST_F(RecFileTest, RenameAndDelete) {
  RecSlotResult r = RecCreate(t / "AREABASE.$$$", "h", CreateMode::Exclusive);
  t.Write("AREABASE.TDB", "old");
  // The target exists, so the rename fails and the slot is no longer in use afterwards.
  EXPECT_FALSE(RecRename(r.slot, t / "AREABASE.TDB"));  // never replaces
  EXPECT_FALSE(RecInUse(r.slot));
  EXPECT_EQ(t.Read("AREABASE.TDB"), "old");

  r = RecOpen(t / "AREABASE.$$$");
  EXPECT_TRUE(RecRename(r.slot, t / "AREABASE.NEW"));
  EXPECT_TRUE(t.Exists("AREABASE.NEW"));
  // Opens the file under a lower-case name, and RecFileName gives back the name exactly as passed.
  r = RecOpen(t / "areabase.new");
  EXPECT_EQ(RecFileName(r.slot), t / "areabase.new");
  EXPECT_TRUE(RecDelete(r.slot));
  EXPECT_FALSE(t.Exists("AREABASE.NEW"));
}

// A lock taken through one open blocks a lock through a second open of the same file until it is
// released.
TEST_F(RecFileTest, LockIsPerOpen) {
  t.Write("AREABASE.TDB", std::string(26, '\0'));
  RecSlotResult a = RecOpen(t / "AREABASE.TDB");
  RecSlotResult b = RecOpen(t / "AREABASE.TDB");
  EXPECT_TRUE(RecLock(a.slot));
  EXPECT_FALSE(RecLock(b.slot));
  RecUnlock(a.slot);
  EXPECT_TRUE(RecLock(b.slot));
}

}  // namespace
}  // namespace korv
