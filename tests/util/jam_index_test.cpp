#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/jam_fixture.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_layout.h"
#include "platform/faults.h"
#include "tests/support/child.h"
#include "tests/tdb/database_fixture.h"
#include "tests/util/area_fixture.h"
#include "util/driver.h"
#include "util/jam_index.h"
#include "util/jam_renumber.h"

namespace korv::util {
namespace {

class JamMaintenanceTest : public test::AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    AddArea("JAM.ECHO", 3, "jam");
  }
  std::vector<uint32_t> Base(uint32_t n, fixture::JamOptions options = {}) {
    fixture::MsgDirOptions o;
    o.messages = n;
    return fixture::WriteJamBase(sys / "jam", fixture::MakeMessages(o), options);
  }
  // Gives the message whose header is at offset another number.
  void Renumber(uint32_t offset, uint32_t number) {
    std::string jhr = sys.Read("jam.JHR");
    for (int k = 0; k < 4; ++k) jhr[offset + jamhdr::MsgNum + k] = char(number >> (8 * k));
    sys.Write("jam.JHR", jhr);
  }
  void Untidy(uint32_t messages);
  // Runs RENUMJAM over an untidy base under attack (a kill helper of tests/support/child.h): the
  // next program finds the old base or the renumbered one.
  template <typename Attack>
  void ExpectOldOrRenumberedAfter(uint32_t messages, Attack attack);
  std::string LastRead(std::initializer_list<std::pair<uint32_t, uint32_t>> records) {
    std::string out;
    for (auto [last, high] : records)
      for (uint32_t v : {0x1234u, 7u, last, high})
        for (int k = 0; k < 4; ++k) out += char(v >> (8 * k));
    return out;
  }
};

TEST_F(JamMaintenanceTest, IndexRebuiltFromTheHeaders) {
  Base(6, {100, 3, 0});  // base number 100, every third message deleted
  sys.Write("jam.JDX", "");
  UtilIndexAll(0x03FFFFFF);
  fixture::JamFile f = fixture::ReadJamBase(sys / "jam");
  EXPECT_EQ(f.problem, "");
  EXPECT_EQ(f.baseNumber, 100u);
  ASSERT_EQ(f.index.size(), 5u);            // the deleted last message needs no record
  EXPECT_EQ(f.index[2].second, kJamNone);  // the deleted third: a missing-number record
  EXPECT_EQ(f.index[3].second, f.messages[3].offset);
  EXPECT_NE(LogText().find("Indexed 4 messages in 1 areas."), std::string::npos);
}

// An index that cannot be put in place leaves the base as it was: the old index and the base
// number it was built for.
TEST_F(JamMaintenanceTest, AnIndexThatCannotTakeItsPlaceChangesNothing) {
  std::vector<uint32_t> offsets = Base(3, {10});
  for (size_t i = 0; i < offsets.size(); ++i) Renumber(offsets[i], uint32_t(20 + i));  // base number 10 is stale
  const std::string jhr = sys.Read("jam.JHR"), jdx = sys.Read("jam.JDX");
  FaultReset();
  FaultArm(FaultCall::Create, 3, EACCES);  // the intent file, after the work files, cannot be made
  UtilIndexAll(kAllGroups);
  FaultReset();
  EXPECT_EQ(sys.Read("jam.JHR"), jhr);
  EXPECT_EQ(sys.Read("jam.JDX"), jdx);
  EXPECT_FALSE(sys.Exists("jam.$NX"));
  EXPECT_NE(LogText().find("[JAM] Unable to put the new files in place for JAM.ECHO"), std::string::npos);
}

// A base that lost its index file: LINK and PURGE leave it alone and name INDEX, which rebuilds it.
TEST_F(JamMaintenanceTest, ALostIndexIsRebuiltByIndexAndLeftAloneByTheRest) {
  Base(4, {1});
  const std::string jhr = sys.Read("jam.JHR"), jdx = sys.Read("jam.JDX");
  std::filesystem::remove(sys / "jam.JDX");
  UtilLinkAll(kAllGroups);
  UtilPurgeAll(kAllGroups);
  EXPECT_EQ(sys.Read("jam.JHR"), jhr);
  EXPECT_FALSE(sys.Exists("jam.JDX"));
  const std::string log = LogText();
  EXPECT_NE(log.find("[JAM] JAM.ECHO has no index file; run INDEX to rebuild it"), std::string::npos) << log;
  UtilIndexAll(kAllGroups);
  EXPECT_EQ(sys.Read("jam.JDX"), jdx);
  EXPECT_EQ(fixture::ReadJamBase(sys / "jam").problem, "");
}

TEST_F(JamMaintenanceTest, MessagesOutOfOrderAreLeftOutOfTheIndex) {
  std::vector<uint32_t> offsets = Base(3, {10});
  Renumber(offsets[2], 5);  // 10, 11, 5
  UtilIndexAll(0x03FFFFFF);
  EXPECT_EQ(fixture::ReadJamBase(sys / "jam").index.size(), 2u);
  std::string log = LogText();
  EXPECT_NE(log.find(" [JAM] Wrong order for message 5; Skipping for now;\r\n         Please renumber JAM.ECHO\r\n"),
            std::string::npos) << log;

  // PURGE works from the index: it must not drop the message the index does not reach.
  const std::string jhr = sys.Read("jam.JHR");
  UtilPurgeAll(kAllGroups);
  EXPECT_EQ(sys.Read("jam.JHR"), jhr);
  EXPECT_NE(LogText().find("[JAM] Message number 5 of JAM.ECHO is not in its index; not purged"), std::string::npos);
  UtilRenumberJamAll(kAllGroups);
  EXPECT_EQ(fixture::ReadJamBase(sys / "jam").index.size(), 3u);
}

TEST_F(JamMaintenanceTest, AWildNumberIsDamageNotAHugeIndex) {
  std::vector<uint32_t> offsets = Base(2, {1});
  Renumber(offsets[1], 2000000000);
  const std::string before = sys.Read("jam.JDX");
  UtilIndexAll(0x03FFFFFF);
  EXPECT_EQ(sys.Read("jam.JDX"), before);
}

TEST_F(JamMaintenanceTest, RenumberMovesEveryLastReadPointerOnce) {
  std::vector<uint32_t> offsets = Base(3, {10});
  Renumber(offsets[2], 15);  // 10, 11, 15
  sys.Write("jam.JLR", LastRead({{15, 15}, {11, 99}, {0, 10}}));
  UtilRenumberJamAll(0x03FFFFFF);
  fixture::JamFile f = fixture::ReadJamBase(sys / "jam");
  EXPECT_EQ(f.problem, "");
  EXPECT_EQ(f.baseNumber, 1u);
  ASSERT_EQ(f.messages.size(), 3u);
  EXPECT_EQ(f.messages[2].number, 3u);
  EXPECT_EQ(f.index.size(), 3u);  // the index follows at once
  EXPECT_EQ(sys.Read("jam.JLR"), LastRead({{3, 3}, {2, 1}, {1, 1}}));
  std::string log = LogText();
  EXPECT_NE(log.find("[JAM.RenumberArea] Invalid HighReadMsg in JLR file (offset 16), resetting to 1"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[JAM.RenumberArea] Invalid LastReadMsg in JLR file (offset 32), resetting to 1"), std::string::npos);
  EXPECT_NE(log.find("Renumbered 1 JAM areas, containing 3 messages."), std::string::npos);
}

TEST_F(JamMaintenanceTest, RenumberSwapsNumbersOfMessagesOutOfOrder) {
  std::vector<uint32_t> offsets = Base(2, {1});
  Renumber(offsets[0], 2);
  Renumber(offsets[1], 1);  // the header file holds 2, then 1
  sys.Write("jam.JLR", LastRead({{2, 1}}));
  UtilRenumberJamAll(0x03FFFFFF);
  // The message that was 2 is now 1 and the one that was 1 is now 2: each pointer moved once.
  EXPECT_EQ(sys.Read("jam.JLR"), LastRead({{1, 2}}));
}

TEST_F(JamMaintenanceTest, MissingLastReadFileIsCreated) {
  Base(2, {5});
  std::remove((sys / "jam.JLR").c_str());
  UtilRenumberJamAll(0x03FFFFFF);
  EXPECT_TRUE(sys.Exists("jam.JLR"));
  EXPECT_NE(LogText().find("[JAM.RenumberArea] LastRead file does exist; creating "), std::string::npos);
}

// A base whose last message is out of order and whose base number is stale, with last-read
// pointers: both INDEX and RENUMJAM have work to do on it.
void JamMaintenanceTest::Untidy(uint32_t messages) {
  std::vector<uint32_t> offsets = Base(messages, {10, 7, 5});
  Renumber(offsets.back(), 5);
  sys.Write("jam.JDX", "");
  sys.Write("jam.JLR", LastRead({{messages / 2, messages * 2 / 3}, {10, messages + 9}}));
}

template <typename Attack>
void JamMaintenanceTest::ExpectOldOrRenumberedAfter(uint32_t messages, Attack attack) {
  Untidy(messages);
  auto files = [&] { return std::vector<std::string>{sys.Read("jam.JHR"), sys.Read("jam.JDX"), sys.Read("jam.JLR")}; };
  const std::vector<std::string> old = files();
  auto restore = [&] {
    sys.Write("jam.JHR", old[0]);
    sys.Write("jam.JDX", old[1]);
    sys.Write("jam.JLR", old[2]);
    for (const char* f : {"jam.$NH", "jam.$NX", "jam.$NL", "jam.$$S"}) std::remove((sys / f).c_str());
  };
  std::vector<std::string> renumbered;
  auto whole = [&] {
    renumbered = files();
    ASSERT_TRUE(renumbered != old);
  };
  attack(restore, [] { UtilRenumberJamAll(kAllGroups); }, whole, [&](int at) {
    {
      JamBase next;  // the next program to open the base completes what was left
      next.Open(JamMode::Shared, "JAM.ECHO", sys / "jam");
    }
    std::vector<std::string> now = files();
    ASSERT_TRUE(now == old || now == renumbered) << "killed at " << at;
  });
}

TEST_F(JamMaintenanceTest, RenumberKilledBeforeAnyFileCallLeavesTheOldOrTheNewBase) {
  ExpectOldOrRenumberedAfter(40, [](auto... run) { test::KillAtEveryBoundary(run...); });
}

TEST_F(JamMaintenanceTest, RenumberKilledAtAnyMomentLeavesTheOldOrTheNewBase) {
  ExpectOldOrRenumberedAfter(600, [](auto... run) { test::KillAtEveryMoment({5, 5}, run...); });
}

// Each file call of INDEX and RENUMJAM failing in turn leaves the old base or the new one, the
// failure named in the log, and a rerun without the fault finishes the job.
TEST_F(JamMaintenanceTest, AFailedFileCallLeavesTheOldOrTheNewBase) {
  Untidy(40);
  auto files = [&] {
    return std::vector<std::string>{sys.Read("jam.JHR"), sys.Read("jam.JDX"), sys.Read("jam.JLR"), sys.Read("jam.JDT")};
  };
  const std::vector<std::string> old = files();
  auto restore = [&] {
    sys.Write("jam.JHR", old[0]);
    sys.Write("jam.JDX", old[1]);
    sys.Write("jam.JLR", old[2]);
    for (const char* f : {"jam.$NH", "jam.$NX", "jam.$NL", "jam.$$S"}) std::remove((sys / f).c_str());
    LogClose();
    cwd.Write("KORVANE.LOG", "");
  };
  using Operation = void (*)(uint32_t);
  for (Operation op : {Operation(UtilIndexAll), Operation(UtilRenumberJamAll)}) {
    auto work = [op] { op(kAllGroups); };
    std::vector<std::string> done;
    auto whole = [&] {
      done = files();
      ASSERT_TRUE(done != old);
    };
    test::FailEachKindAtEveryCall(restore, work, whole, [&](int) {
      const bool told = test::TellsAFault(LogText());
      {
        JamBase next;
        next.Open(JamMode::Shared, "JAM.ECHO", sys / "jam");
      }
      const std::vector<std::string> now = files();
      ASSERT_TRUE(now == old || now == done);
      if (now == old) {
        EXPECT_TRUE(told) << LogText();
        test::RunInChild(work);
        ASSERT_TRUE(files() == done);
      }
    });
  }
}

}  // namespace
}  // namespace korv::util
