/*
 * Tests the subscription chains that link user and area records through SUBSCRIP.TDB.
 * ChainTest::Build writes the databases byte by byte and opens them. ChainAdd, ChainRemove,
 * ChainCount, ChainContains and ChainIterator then run on them, and the file is compared with
 * records made by Sub. The tests show one record taking five entries before a sixth opens the next
 * record. Broken chains are checked twice: the editor gets one integrity note per chain call, and
 * the utility gets none.
 */
#include "tdb/database_chain.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/tdb/database_fixture.h"

namespace korv {
namespace {

using test::Bytes;
using test::DatabaseTest;
using test::Notes;

constexpr uint16_t NIL = kNilRecord;
// The note the editor receives once for each chain call that meets a broken link.
constexpr char kIntegrity[] = "Detected database integrity error!! Run KRVUTIL DATABASE";

// Entries are placed from slot 1 in the given order. Slots not listed keep what
// NewSubscriptionRecord put there, which is also what ChainAdd leaves in a fresh record, so
// whole-file comparisons match.
SubscriptionRecord Sub(uint16_t next, std::initializer_list<uint16_t> entries) {
  SubscriptionRecord rec = NewSubscriptionRecord(NIL);
  rec.SetNext(next);
  int i = 1;
  for (uint16_t e : entries) rec.SetEntry(i++, e);
  return rec;
}

// Concatenates raw bytes in record order, the same form SubscrFile returns, so record n sits at
// position n.
std::string Records(const std::vector<SubscriptionRecord>& subs) {
  std::string bytes;
  for (const SubscriptionRecord& s : subs) bytes += Bytes(s);
  return bytes;
}

template <class Rec>
std::vector<uint16_t> Entries(const Rec& rec) {
  std::vector<uint16_t> out;
  ChainIterator it(rec);
  uint16_t e = 0;
  while (it.Next(e)) out.push_back(e);
  return out;
}

class ChainTest : public DatabaseTest {
 protected:
  // `areas` areas, `users` users and the given subscription records, opened for `who`.
  void Build(uint32_t areas, uint32_t users, const std::vector<SubscriptionRecord>& subs,
             DbUser who = DbUser::Utility) {
    // WriteAll runs first so every database, including the 26 group records, has a valid file;
    // only the three files under test are then overwritten.
    WriteAll();
    WriteDb(kAreaBaseFile, Repeat(Bytes(NewAreaRecord(ConfigRecord{})), areas));
    WriteDb(kUserBaseFile, Repeat(Bytes(NewUserRecord(kFidoUser, ConfigRecord{})), users));
    WriteDb(kSubscriptionFile, Records(subs));
    ASSERT_TRUE(Open(who));
  }
  // Drops the 26-byte header so the result compares directly with Records.
  std::string SubscrFile() { return sys.Read("SUBSCRIP.TDB").substr(26); }

  static std::string Repeat(const std::string& s, uint32_t n) {
    std::string out;
    for (uint32_t i = 0; i < n; ++i) out += s;
    return out;
  }
  static UserRecord UserWithHead(uint16_t head) {
    UserRecord u;
    u.SetWord(user::FirstSubscription, head);
    return u;
  }
  static AreaRecord AreaWithHead(uint16_t head) {
    AreaRecord a;
    a.SetWord(area::FirstSubscription, head);
    return a;
  }
};

// Six adds fill record 1 with areas 1 to 5 and append record 2 for area 6. The area's chain then
// needs a record of its own, which becomes number 3.
TEST_F(ChainTest, UserWithSixAreasGetsTwoSubscriptionRecords) {
  Build(8, 2, {});
  UserRecord u;
  ASSERT_TRUE(UserRead(2, u));
  for (uint16_t a = 1; a <= 6; ++a) EXPECT_EQ(ChainAdd(u, a), ChainResult::Done) << a;
  EXPECT_EQ(u.Word(user::FirstSubscription), 1);
  EXPECT_EQ(SubscrFile(), Records({Sub(2, {1, 2, 3, 4, 5}), Sub(NIL, {6})}));
  EXPECT_EQ(Entries(u), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ChainCount(u), 6u);
  EXPECT_TRUE(ChainContains(u, 6));
  EXPECT_FALSE(ChainContains(u, 7));

  AreaRecord a;
  ASSERT_TRUE(AreaRead(6, a));
  EXPECT_EQ(ChainAdd(a, 2), ChainResult::Done);
  EXPECT_EQ(a.Word(area::FirstSubscription), 3);
  EXPECT_EQ(ChainAdd(a, 2), ChainResult::AlreadyPresent);
  EXPECT_EQ(Entries(a), std::vector<uint16_t>{2});
}

// After 2 is removed its slot holds NIL. Adding 6, which is already in record 2, must find it
// before the hole is reused, while 7 goes into the hole instead of a new record.
TEST_F(ChainTest, HoleIsRefilledAndANumberAfterItIsNotAddedTwice) {
  Build(8, 1, {Sub(2, {1, 2, 3, 4, 5}), Sub(NIL, {6})});
  UserRecord u = UserWithHead(1);
  EXPECT_EQ(ChainRemove(u, 2), ChainResult::Done);
  EXPECT_EQ(SubscrFile(), Records({Sub(2, {1, NIL, 3, 4, 5}), Sub(NIL, {6})}));

  EXPECT_EQ(ChainAdd(u, 6), ChainResult::AlreadyPresent);
  EXPECT_EQ(SubscrFile(), Records({Sub(2, {1, NIL, 3, 4, 5}), Sub(NIL, {6})}));
  EXPECT_EQ(ChainAdd(u, 7), ChainResult::Done);
  EXPECT_EQ(SubscrFile(), Records({Sub(2, {1, 7, 3, 4, 5}), Sub(NIL, {6})}));
  EXPECT_EQ(ChainRemove(u, 8), ChainResult::NotFound);
}

// The file may hold the same number more than once, in one record and across records; removal
// clears all of them.
TEST_F(ChainTest, RemoveClearsEveryCopyOfTheNumber) {
  Build(8, 1, {Sub(2, {4, NIL, 4}), Sub(NIL, {5, 4})});
  UserRecord u = UserWithHead(1);
  EXPECT_EQ(ChainRemove(u, 4), ChainResult::Done);
  EXPECT_EQ(Entries(u), std::vector<uint16_t>{5});
  EXPECT_FALSE(ChainContains(u, 4));
}

// With 3 users, the entries NIL, 0, 4 and 65534 fall outside 1..3 and are skipped, leaving 3, 2, 1
// in chain order.
TEST_F(ChainTest, IterationSkipsEmptyAndOutOfRangeEntries) {
  Build(1, 3, {Sub(2, {NIL, 3, 0, 4, 2}), Sub(NIL, {65534, 1})});
  AreaRecord a = AreaWithHead(1);
  EXPECT_EQ(Entries(a), (std::vector<uint16_t>{3, 2, 1}));
  EXPECT_FALSE(ChainContains(a, 4));
}

// Each case is a chain that loops, points past the end of the file, or starts at 0 or past the
// end; read is what iteration yields before it stops.
TEST_F(ChainTest, BrokenChainsStopAndAreReportedOnceByTheEditor) {
  struct Case {
    const char* what;
    std::vector<SubscriptionRecord> subs;
    uint16_t head;
    std::vector<uint16_t> read;
  } cases[] = {
      {"points at itself", {Sub(1, {1, 2})}, 1, {1, 2}},
      {"cycle of three", {Sub(2, {1}), Sub(3, {2}), Sub(1, {3}), Sub(NIL, {4})}, 1, {1, 2, 3}},
      {"cycle back to the second", {Sub(2, {1}), Sub(3, {2}), Sub(2, {3}), Sub(NIL, {4})}, 1, {1, 2, 3}},
      {"next past the end", {Sub(3, {1}), Sub(NIL, {2})}, 1, {1}},
      {"head past the end", {Sub(NIL, {1})}, 2, {}},
      {"head zero", {Sub(NIL, {1})}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(1, 5, c.subs, DbUser::Editor);
    Notes().clear();
    const std::string before = SubscrFile();
    AreaRecord a = AreaWithHead(c.head);
    EXPECT_EQ(Entries(a), c.read);
    EXPECT_EQ(Notes(), std::vector<std::string>{kIntegrity});
    EXPECT_EQ(ChainCount(a), c.read.size());
    // ChainAdd refuses to extend a broken chain, leaving both the head word and the file
    // untouched.
    EXPECT_EQ(ChainAdd(a, 5), ChainResult::Failed);
    EXPECT_EQ(a.Word(area::FirstSubscription), c.head);
    EXPECT_EQ(ChainRemove(a, 5), ChainResult::NotFound);
    // Four notes: one each from the iteration, ChainCount, ChainAdd and ChainRemove.
    EXPECT_EQ(Notes().size(), 4u);
    EXPECT_EQ(SubscrFile(), before);

    // The utility opens the same files and reads the same entries, but gets no note.
    Build(1, 5, c.subs, DbUser::Utility);
    Notes().clear();
    EXPECT_EQ(Entries(a), c.read);
    EXPECT_TRUE(Notes().empty());
  }
}

}  // namespace
}  // namespace korv
