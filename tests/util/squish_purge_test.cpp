#include <gtest/gtest.h>

#include "fixtures/squish_fixture.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "platform/clock.h"
#include "platform/faults.h"
#include "tests/support/child.h"
#include "tests/tdb/database_fixture.h"
#include "tests/util/area_fixture.h"
#include "util/driver.h"

namespace korv::util {
namespace {

class SquishPurgeTest : public test::AreaTest {
 protected:
  void AddArea(uint16_t age, uint16_t limit) { AreaTest::AddArea("SQ.ECHO", 2, "sq", age, limit); }
  // n messages, the i-th written (and arrived) daysAgo(i) days ago.
  std::vector<fixture::FixtureMessage> Base(int n, int (*daysAgo)(int), fixture::SquishOptions options = {}) {
    fixture::MsgDirOptions o;
    o.messages = uint32_t(n);
    std::vector<fixture::FixtureMessage> msgs = fixture::MakeMessages(o);
    for (int i = 0; i < n; ++i) {
      msgs[i].time = int64_t(time(nullptr)) - int64_t(daysAgo(i)) * 86400 - 3600;
      msgs[i].subject = "message " + std::to_string(i + 1);
    }
    std::vector<uint32_t> offsets = fixture::WriteSquishBase(sys / "sq", msgs, options);
    // Squish keeps its dates as DOS stamps.
    std::string data = sys.Read("sq.SQD");
    for (size_t i = 0; i < offsets.size(); ++i) {
      uint32_t stamp = SquishStamp(LocalFromUnix(msgs[i].time));
      for (uint32_t field : {sqmsg::DateWritten, sqmsg::DateArrived})
        for (int b = 0; b < 4; ++b) data[offsets[i] + sqframe::kSize + field + b] = char(stamp >> (8 * b));
    }
    sys.Write("sq.SQD", data);
    return msgs;
  }
  // Runs the purge of the base under attack(reset, work, whole, check), one of the disruptions
  // of tests/support/child.h, and checks what each disruption (a failing call's number, a kill's
  // microseconds) left.
  template <typename Attack>
  void ExpectOldOrPurgedAfter(Attack attack) {
    const std::string oldData = sys.Read("sq.SQD"), oldIndex = sys.Read("sq.SQI");
    auto restore = [&] {
      sys.Write("sq.SQD", oldData);
      sys.Write("sq.SQI", oldIndex);
      for (const char* f : {"sq.$SD", "sq.$SI", "sq.$$S"}) std::remove((sys / f).c_str());
    };
    auto purge = [] { UtilPurgeAll(kAllGroups); };
    std::string newData, newIndex;
    auto whole = [&] {
      newData = sys.Read("sq.SQD");
      newIndex = sys.Read("sq.SQI");
      ASSERT_NE(newData, oldData);
    };
    attack(restore, purge, whole, [&](int at) {
      {
        SquishBase next;  // the next program to open the base completes what was left
        AreaRecord area;
        AreaRead(1, area);
        next.Open(area);
      }
      const std::string data = sys.Read("sq.SQD"), index = sys.Read("sq.SQI");
      const bool isOld = data == oldData && index == oldIndex;
      ASSERT_TRUE(isOld || (data == newData && index == newIndex)) << "disrupted at " << at;
      if (isOld) {
        test::RunInChild(purge);  // a rerun without the disruption finishes the job
        ASSERT_EQ(sys.Read("sq.SQD"), newData);
        ASSERT_EQ(sys.Read("sq.SQI"), newIndex);
      }
    });
  }
  std::vector<std::string> Subjects() {
    fixture::SquishFile f = fixture::ReadSquishBase(sys / "sq");
    EXPECT_EQ(f.problem, "");
    std::vector<std::string> s;
    for (const auto& m : f.messages) s.push_back(m.subject);
    return s;
  }
};

TEST_F(SquishPurgeTest, ByAgeAndByCountIntoACompactBase) {
  AddArea(10, 3);
  Base(8, [](int i) { return i < 2 ? 30 : 1; }, {64, 0, 0});  // frames with slack to drop
  const std::string before = sys.Read("sq.SQD");
  UtilPurgeAll(0x03FFFFFF);
  // Two too old; of the six left the first three of the chain go over the limit of three.
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"message 6", "message 7", "message 8"}));
  fixture::SquishFile f = fixture::ReadSquishBase(sys / "sq");
  EXPECT_EQ(f.numMsgs, 3u);
  EXPECT_TRUE(f.free.empty());
  EXPECT_EQ(f.indexOffsets.size(), 3u);
  EXPECT_LT(sys.Read("sq.SQD").size(), before.size());
  for (const char* gone : {"sq.XXD", "sq.XXI", "sq.$SD", "sq.$SI", "sq.$$S"}) EXPECT_FALSE(sys.Exists(gone)) << gone;
  std::string log = LogText();
  EXPECT_NE(log.find("         Squish Old: "), std::string::npos) << log;
  EXPECT_NE(log.find("% in SQ.ECHO\r\n"), std::string::npos);
}

TEST_F(SquishPurgeTest, NothingToDropStillCompacts) {
  AddArea(0, 0);
  Base(5, [](int) { return 400; }, {100, 0, 0});
  UtilPurgeAll(0x03FFFFFF);
  EXPECT_EQ(Subjects().size(), 5u);
  EXPECT_NE(LogText().find("Squish Old: "), std::string::npos);
}

TEST_F(SquishPurgeTest, BackupsOfAKilledPurgeAreTheOldBase) {
  AddArea(0, 2);
  Base(4, [](int) { return 1; });
  // A purge killed after moving the old base aside: .XXD/.XXI hold it, the .SQD is a partial one.
  std::rename((sys / "sq.SQD").c_str(), (sys / "sq.XXD").c_str());
  std::rename((sys / "sq.SQI").c_str(), (sys / "sq.XXI").c_str());
  sys.Write("sq.SQD", "partial");
  UtilPurgeAll(0x03FFFFFF);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"message 3", "message 4"}));
  EXPECT_NE(LogText().find("Restored SQ.ECHO from the backup of an interrupted purge"), std::string::npos);
}

// Every operation, not only PURGE, puts back the backups an interrupted purge left when the base
// itself is gone; a backup never replaces a base that holds messages: both stay, the area waits.
TEST_F(SquishPurgeTest, BackupsAreRestoredByEveryOperationButNeverOverMessages) {
  AddArea(0, 0);
  Base(4, [](int) { return 1; });
  std::rename((sys / "sq.SQD").c_str(), (sys / "sq.XXD").c_str());
  std::rename((sys / "sq.SQI").c_str(), (sys / "sq.XXI").c_str());
  UtilLinkAll(kAllGroups);
  EXPECT_EQ(Subjects().size(), 4u);
  EXPECT_FALSE(sys.Exists("sq.XXD"));
  EXPECT_NE(LogText().find("Restored SQ.ECHO from the backup of an interrupted purge"), std::string::npos);

  sys.Write("sq.XXD", "an old backup");
  const std::string data = sys.Read("sq.SQD"), index = sys.Read("sq.SQI");
  UtilLinkAll(kAllGroups);
  UtilIndexAll(kAllGroups);
  UtilPurgeAll(kAllGroups);
  EXPECT_EQ(sys.Read("sq.SQD"), data);
  EXPECT_EQ(sys.Read("sq.SQI"), index);
  EXPECT_EQ(sys.Read("sq.XXD"), "an old backup");
  EXPECT_NE(LogText().find("sq.SQD holds messages beside " + sys / "sq.XXD"), std::string::npos) << LogText();
}

TEST_F(SquishPurgeTest, DamagedBaseIsLeftAlone) {
  AddArea(0, 1);
  Base(3, [](int) { return 1; });
  std::string data = sys.Read("sq.SQD");
  data[256 + 4] = char(0x40);  // the first frame's next link points far away
  data[256 + 5] = char(0x40);
  sys.Write("sq.SQD", data);
  UtilPurgeAll(0x03FFFFFF);
  EXPECT_EQ(sys.Read("sq.SQD"), data);
}


// Every create, write, flush and rename of the purge failing in turn, or the purge killed at any
// moment: the next program finds the whole old base or the whole purged one, and a rerun without
// the disruption finishes the job.
TEST_F(SquishPurgeTest, AFailureAtAnyCallLeavesTheOldOrThePurgedBase) {
  AddArea(0, 20);
  Base(60, [](int) { return 1; });
  ExpectOldOrPurgedAfter([](auto... run) { test::FailEachKindAtEveryCall(run...); });
}

TEST_F(SquishPurgeTest, KilledBeforeAnyFileCallLeavesTheOldOrThePurgedBase) {
  AddArea(0, 20);
  Base(60, [](int) { return 1; });
  ExpectOldOrPurgedAfter([](auto... run) { test::KillAtEveryBoundary(run...); });
}

TEST_F(SquishPurgeTest, KilledAtAnyMomentLeavesTheOldOrThePurgedBase) {
  AddArea(0, 150);
  Base(400, [](int) { return 1; }, {32, 0, 0});
  ExpectOldOrPurgedAfter([](auto... run) { test::KillAtEveryMoment({5, 5}, run...); });
}

TEST_F(SquishPurgeTest, IndexRebuiltFromTheFrames) {
  AddArea(0, 0);
  Base(6, [](int) { return 1; });
  sys.Write("sq.SQI", "broken");
  UtilIndexAll(0x03FFFFFF);
  fixture::SquishFile f = fixture::ReadSquishBase(sys / "sq");
  EXPECT_EQ(f.problem, "");
  EXPECT_EQ(f.indexOffsets.size(), 6u);
  EXPECT_NE(LogText().find(" Indexing finished\r\n         Indexed 6 messages in 1 areas.\r\n"), std::string::npos);
}

TEST_F(SquishPurgeTest, AnIndexWithAFailedFileCallLeavesTheOldOrTheNewIndex) {
  AddArea(0, 0);
  Base(30, [](int) { return 1; }, {32, 0, 0});
  std::string oldIndex = sys.Read("sq.SQI");
  oldIndex.resize(oldIndex.size() / 2);  // half the messages are missing from it
  const std::string oldData = sys.Read("sq.SQD");
  auto restore = [&] {
    sys.Write("sq.SQD", oldData);
    sys.Write("sq.SQI", oldIndex);
    for (const char* f : {"sq.$SI", "sq.$$S"}) std::remove((sys / f).c_str());
    LogClose();
    cwd.Write("KORVANE.LOG", "");
  };
  auto index = [] { UtilIndexAll(kAllGroups); };
  auto files = [&] { return std::pair{sys.Read("sq.SQD"), sys.Read("sq.SQI")}; };
  const auto old = std::pair{oldData, oldIndex};
  std::pair<std::string, std::string> indexed;
  auto whole = [&] {
    indexed = files();
    ASSERT_EQ(fixture::ReadSquishBase(sys / "sq").indexOffsets.size(), 30u);
  };
  test::FailEachKindAtEveryCall(restore, index, whole, [&](int) {
    {
      SquishBase next;
      AreaRecord area;
      AreaRead(1, area);
      next.Open(area);
    }
    const auto now = files();
    if (now == indexed) return;
    // The old base, or the new index in place with the header's corrections still to write.
    ASSERT_TRUE(now == old || now.second == indexed.second);
    EXPECT_TRUE(test::TellsAFault(LogText())) << LogText();
    test::RunInChild(index);
    ASSERT_TRUE(files() == indexed);
  });
}

}  // namespace
}  // namespace korv::util
