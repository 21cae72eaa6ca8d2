/*
 * Checks the in-memory indexes over the area, user and list bases. Each test appends records
 * through the fixture helpers, loads or builds an index, then looks records up by name, key or
 * address and checks the record number it gets back. IndexTest opens the system in SetUp and frees
 * both index tables in TearDown, so every test starts with no table loaded. ListIndexTest writes
 * and opens the files itself and builds the list index explicitly. Tests that install hooks with
 * IndexSetHooks put back the empty set before they end.
 */
#include "tdb/index.h"

#include <gtest/gtest.h>

#include "tdb/ftnaka.h"
#include "tests/tdb/database_fixture.h"

namespace korv {
namespace {

using test::DatabaseTest;

class IndexTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenSystem());
  }
  void TearDown() override {
    // Freeing both tables here matters: a later ReadAreaBaseIndexTable on a table still loaded
    // only complains and does not reload (see WithoutAnIndexLookupsGiveZeroAndSaySo).
    FreeAreaIndex();
    FreeUserIndex();
    DatabaseTest::TearDown();
  }
  // Returns the record number AreaAppend gives, counting from 1 in append order. The default group
  // set 1 puts the area in a group; 0 leaves it in none, and such an area is not found by name.
  uint16_t AddArea(const std::string& fido, const std::string& usenet, GroupSet groups = 1) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, fido);
    a.SetText(area::UsenetName, usenet);
    a.SetDword(area::Groups, groups);
    return AreaAppend(a);
  }
  // The address string goes through FtnStrToAddr before it is stored; the deleted flag is kept as
  // the byte 1 or 0.
  uint16_t AddUser(const std::string& address, UserType type = kFidoUser, bool deleted = false) {
    UserRecord u = NewUserRecord(type, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
    u.SetByte(user::Deleted, deleted ? 1 : 0);
    return UserAppend(u);
  }
};

TEST_F(IndexTest, AreasByName) {
  AddArea("FIDO.TEST", "fido.test");
  AddArea("fido.test", "alt.test");          // differs only in case: another key
  AddArea("HIDDEN", "hidden", 0);            // in no group
  AddArea("FIDO.TEST", "again");             // the same name again: the first one wins
  // A 64-character name. Only its first 60 characters make the key, so a lookup with another tail
  // still finds record 5.
  AddArea(std::string(60, 'L') + "TAIL", "long");
  ReadAreaBaseIndexTable();
  // Record numbers follow append order. The fourth area repeats this name, yet record 1 is
  // returned.
  EXPECT_EQ(AreaByFidoName("FIDO.TEST"), 1);
  EXPECT_EQ(AreaByFidoName("fido.test"), 2);
  EXPECT_EQ(AreaByUsenetName("alt.test"), 2);
  EXPECT_EQ(AreaByFidoName("HIDDEN"), kNilRecord);
  EXPECT_EQ(AreaByFidoName("NOWHERE"), kNilRecord);
  EXPECT_EQ(AreaByFidoName(std::string(60, 'L') + "OTHER"), 5);  // keyed on the first 60
  EXPECT_NE(AreaNameKey("FIDO.TEST"), AreaNameKey("fido.test"));
  // A lookup by a precomputed key goes straight to the Fido-name search.
  EXPECT_EQ(GetareaBaseRecordNrByIndexValue_F(AreaNameKey("FIDO.TEST")), 1);
}

// With no table loaded, lookups return 0 rather than kNilRecord and report through the first hook.
TEST_F(IndexTest, WithoutAnIndexLookupsGiveZeroAndSaySo) {
  std::vector<std::string> messages;
  // Static, so the captureless lambda below can reach the vector.
  static std::vector<std::string>* sink;
  sink = &messages;
  IndexSetHooks({[](std::string_view t) { sink->emplace_back(t); }, nullptr, nullptr});
  EXPECT_EQ(AreaByFidoName("X"), 0);
  EXPECT_EQ(AreaByUsenetName("X"), 0);
  ReadAreaBaseIndexTable();
  // The second read finds the table already loaded and only reports it.
  ReadAreaBaseIndexTable();
  // Clears the hooks before messages goes out of scope, so no later test writes into it.
  IndexSetHooks({});
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "[GetareaBaseRecordNrByIndexValue_F] Index table not loaded into memory!");
  EXPECT_EQ(messages[1], "[GetareaBaseRecordNrByIndexValue_U] Index table not loaded into memory!");
  EXPECT_EQ(messages[2], "[ReadAreaBaseIndexTable] AreaIndexTablePtr is not NIL; Junk IndexTable first!");
}

TEST_F(IndexTest, AppendsKeepEveryLookupRightAcrossARebuild) {
  ReadAreaBaseIndexTable();
  static int rebuilds = 0;
  IndexSetHooks({nullptr, [](std::string_view) { ++rebuilds; }, [] {}});
  for (int i = 1; i <= 100; ++i) {
    std::string name = "AREA." + std::to_string(i);
    ASSERT_EQ(AddArea(name, name), i);
    // Keeps the loaded table in step with the file after each append. The rebuild hook counts how
    // often the table is rebuilt along the way.
    AreaIndexAdd(AreaNameKey(name));
    // Every area added so far is found at its own record, also right after the rebuild.
    for (int j = 1; j <= i; j += 7) ASSERT_EQ(AreaByFidoName("AREA." + std::to_string(j)), j) << i;
    ASSERT_EQ(AreaByUsenetName(name), i);
  }
  IndexSetHooks({});
  EXPECT_EQ(rebuilds, 2);  // the 41st and the 82nd
}

// b is appended first, so the shared key maps to record 1 and record 2, and only the stored name
// tells them apart.
TEST_F(IndexTest, KeyCollisionsResolvedByName) {
  // Two names with the same key: the lookup compares the stored name.
  const std::string a = "AREA.2151817", b = "AREA.10002009";
  ASSERT_EQ(AreaNameKey(a), AreaNameKey(b));
  AddArea(b, b);
  AddArea(a, a);
  ReadAreaBaseIndexTable();
  EXPECT_EQ(AreaByFidoName(a), 2);
  EXPECT_EQ(AreaByFidoName(b), 1);
}

TEST_F(IndexTest, UsersByAddress) {
  // Gives AKA 1 the address 2:280/1 with point net 31000, so point 2:280/1.5 can also be found as
  // 2:31000/5.
  PutAddress(Config().record.Span(), cfg::FidoAka(1), FtnStrToAddr("2:280/1"));
  Config().record.SetWord(cfg::AkaPointNet(1), 31000);
  AddUser("2:280/7");
  AddUser("2:280/1.5");
  AddUser("2:280/9", kFidoUser, true);
  AddUser("2:280/8", kUucpUser);
  // Repeats the first user's address; the lookup at the next step still returns record 1.
  AddUser("2:280/7");
  ReadUserBaseIndexTable();
  uint16_t nr = 0;
  EXPECT_TRUE(FindUserByAddress(FtnStrToAddr("2:280/7"), nr));
  EXPECT_EQ(nr, 1);
  // The domain part of the address does not affect the match.
  EXPECT_TRUE(FindUserByAddress(FtnStrToAddr("2:280/1.5@fidonet"), nr));
  EXPECT_EQ(nr, 2);
  EXPECT_TRUE(FindUserByAddress(FtnStrToAddr("2:31000/5"), nr));  // the point-net form
  EXPECT_EQ(nr, 2);
  // A deleted user is not found, and nr is set to kNilRecord.
  EXPECT_FALSE(FindUserByAddress(FtnStrToAddr("2:280/9"), nr));   // deleted
  EXPECT_EQ(nr, kNilRecord);
  // A UUCP user is not indexed by Fido address.
  EXPECT_FALSE(FindUserByAddress(FtnStrToAddr("2:280/8"), nr));   // not Fido style
}

// No index is read first. The stored name has trailing spaces and mixed case, yet a lower-case
// lookup without them matches. An SMTP-interface record is found by the same search.
TEST_F(IndexTest, UsersByUucpName) {
  UserRecord u = NewUserRecord(kUucpUser, Config().record);
  u.SetText(user::UucpName, "Site1  ");
  UserAppend(u);
  UserRecord s = NewUserRecord(kSmtpInterface, Config().record);
  s.SetText(user::UucpName, "SMTPGATE");
  UserAppend(s);
  uint16_t nr = 0;
  EXPECT_TRUE(FindUserByUucpName("site1", nr));
  EXPECT_EQ(nr, 1);
  EXPECT_TRUE(FindUserByUucpName("smtpgate", nr));
  EXPECT_EQ(nr, 2);
  EXPECT_FALSE(FindUserByUucpName("other", nr));
}

}  // namespace
}  // namespace korv

#include "tdb/listindex.h"

namespace korv {
namespace {

class ListIndexTest : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    WriteAll();
    ASSERT_TRUE(Open());
  }
  uint16_t AddList(const std::string& name, bool active = true, bool deleted = false) {
    ListRecord rec = NewListHeader();
    rec.SetText(list::ListName, name);
    rec.SetByte(list::Active, active);
    rec.SetByte(list::Deleted, deleted);
    return ListAppend(rec);
  }
};

// The lookup ignores case and rewrites name to the spelling stored in the record.
TEST_F(ListIndexTest, FoundByNameInAnyCase) {
  AddList("Gone", true, true);
  AddList("Sysops");
  AddList("Quiet", false);
  ListRecord member;
  member.SetByte(list::Kind, kFidoMember);
  // The member record takes record 4; it is not a list header, so it never answers a name lookup.
  ListAppend(member);
  ListIndexBuild();
  FoundList found;
  std::string name = "SYSOPS";
  ASSERT_TRUE(ListFindByName(name, found));
  EXPECT_EQ(name, "Sysops");
  EXPECT_EQ(found.recordNr, 2);
  name = "quiet";
  EXPECT_FALSE(ListFindByName(name, found));  // inactive
  name = "gone";
  EXPECT_FALSE(ListFindByName(name, found));  // deleted: not indexed
  name = "nobody";
  EXPECT_FALSE(ListFindByName(name, found));
}

// Appends 201 lists; only the first 200 go into the index, so the last one is not found.
TEST_F(ListIndexTest, OnlyTheFirstTwoHundredAreIndexed) {
  for (int i = 1; i <= 201; ++i) AddList("LIST" + std::to_string(i));
  ListIndexBuild();
  FoundList found;
  std::string name = "list200";
  EXPECT_TRUE(ListFindByName(name, found));
  name = "list201";
  EXPECT_FALSE(ListFindByName(name, found));
}

}  // namespace
}  // namespace korv
