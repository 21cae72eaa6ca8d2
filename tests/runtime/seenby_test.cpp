/*
 * Tests SEEN-BY text built from an area's subscribers and our AKAs, its merge into existing lines
 * wrapped at 70 characters, its per-area cache, and PATH lines gaining the origin AKA. The fixture
 * sets AKA 1 2:280/1 with point net 31000, AKA 2 2:281/5 and AKA 3 the point 2:280/1.9. It clears
 * the cache and the source user, and names an area that is never appended to the base.
 */
#include "runtime/seenby.h"

#include <gtest/gtest.h>

#include "tdb/ftnaka.h"
#include "tests/support/aka.h"
#include "tests/tdb/database_fixture.h"

namespace korv {
namespace {

using test::SetAka;

using test::DatabaseTest;

class SeenByTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenSystem());
    SetAka(1, "2:280/1", 31000);
    SetAka(2, "2:281/5");
    SetAka(3, "2:280/1.9", 31000);
    FtnClearSeenByCache();
    FtnSetSourceUser(kNilRecord);
    area = NewAreaRecord(Config().record);
    area.SetText(area::FidoName, "FIDO.TEST");
    area.SetDword(area::Groups, 1);
  }
  // Appends a user of the given type and flags and chains it to the area; the returned record
  // number can serve as the source user.
  uint16_t Subscribe(const std::string& address, UserType type = kFidoUser, bool passive = false, bool deleted = false) {
    UserRecord u = NewUserRecord(type, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
    u.SetByte(user::Passive, passive);
    u.SetByte(user::Deleted, deleted);
    uint16_t nr = UserAppend(u);
    ChainAdd(area, nr);
    return nr;
  }
  AreaRecord area;
};

TEST_F(SeenByTest, AddressesOfSubscribersAndOwnAkas) {
  Subscribe("2:281/3");
  Subscribe("2:280/7");
  Subscribe("2:280/1.4");                         // a point of ours: under the point net
  Subscribe("2:280/8", kFidoUser, true);          // passive
  Subscribe("2:280/9", kFidoUser, false, true);   // deleted
  Subscribe("2:280/10", kUucpUser);
  uint16_t source = Subscribe("2:280/11");
  FtnSetSourceUser(source);
  // Only active, undeleted users of kFidoUser appear, the source user is left out, and entries are
  // sorted with a repeated net omitted. Our point 2:280/1.4 is written as 31000/4.
  EXPECT_EQ(FtnBuildSeenBy(false, area), "280/7 281/3 31000/4");
  AkaSet akas{};
  AkaSetAdd(akas, 1);
  AkaSetAdd(akas, 3);
  area.SetSeenByAkas(akas);
  // With true the area's SEEN-BY AKAs join: AKA 1 as 280/1 and the point AKA 3 as 31000/9.
  EXPECT_EQ(FtnBuildSeenBy(true, area), "280/1 7 281/3 31000/4 9");
  area.SetText(area::FidoName, "");
  // An area without a name gives empty text even with AKAs set.
  EXPECT_EQ(FtnBuildSeenBy(true, area), "");
}

TEST_F(SeenByTest, MergeBreaksLinesAtSeventy) {
  Subscribe("2:280/7");
  Subscribe("2:281/3");
  std::vector<std::string> lines = FtnMergeSeenBy(false, area, 1, "SEEN-BY: 280/1 2\r");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "SEEN-BY: 280/1 2 7 281/3\r");
  // An empty input still yields one line built from the subscribers alone.
  EXPECT_EQ(FtnMergeSeenBy(false, area, 1, "")[0], "SEEN-BY: 280/7 281/3\r");

  // 69 characters still take a word; at 70 the next word starts a new line, its net in front.
  std::string line69 = "SEEN-BY: 281/" + std::string(56, '1');
  ASSERT_EQ(line69.size(), 69u);
  lines = FtnMergeSeenBy(false, area, 1, line69 + "\r");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], line69 + " 280/7\r");
  EXPECT_EQ(lines[1], "SEEN-BY: 281/3\r");
}

TEST_F(SeenByTest, TextIsComputedOncePerArea) {
  Subscribe("2:280/7");
  FtnMergeSeenBy(false, area, 1, "");
  Subscribe("2:280/8");
  // The text for area number 1 was cached before 2:280/8 joined; only under number 2 is it built
  // again.
  EXPECT_EQ(FtnMergeSeenBy(false, area, 1, "")[0], "SEEN-BY: 280/7\r");
  EXPECT_EQ(FtnMergeSeenBy(false, area, 2, "")[0], "SEEN-BY: 280/7 8\r");
}

// The origin AKA is added only when it differs from the last address on the line, in
// net-compressed form. In case 4 the 280/1 earlier in the line does not count.
TEST_F(SeenByTest, PathGainsTheOriginOnce) {
  struct Case {
    const char* aka;
    const char* line;
    const char* want;
  } cases[] = {
      {"2:280/1", "\x01PATH: 280/1\r", "\x01PATH: 280/1\r"},
      {"2:280/5", "\x01PATH: 280/1 5\r", "\x01PATH: 280/1 5\r"},
      {"2:281/5", "\x01PATH: 280/1 5\r", "\x01PATH: 280/1 5 281/5\r"},
      {"2:280/6", "\x01PATH: 281/1 280/1 5\r", "\x01PATH: 281/1 280/1 5 6\r"},
  };
  for (const Case& c : cases) {
    SetAka(1, c.aka);
    area.SetByte(area::OriginAka, 1);
    std::vector<std::string> lines = FtnAddPath(c.line, area);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.want) << c.aka;
  }
}

TEST_F(SeenByTest, LongPathIsBrokenWithItsNetCarried) {
  SetAka(1, "2:280/999");
  area.SetByte(area::OriginAka, 1);
  std::string line = "\x01PATH: 280/1";
  while (line.size() < 66) line += " 2";
  std::vector<std::string> lines = FtnAddPath(line + "\r", area);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], line + "\r");
  EXPECT_EQ(lines[1], "\x01PATH: 280/999\r");
}

}  // namespace
}  // namespace korv
