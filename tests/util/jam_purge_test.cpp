#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "fixtures/jam_fixture.h"
#include "platform/faults.h"
#include "platform/memory.h"
#include "msgbase/jam_area.h"
#include "platform/clock.h"
#include "platform/filelock.h"
#include "tests/support/child.h"
#include "tests/tdb/database_fixture.h"
#include "tests/util/area_fixture.h"
#include "ui/backend_headless.h"
#include "ui/backend_scripted.h"
#include "ui/screen.h"
#include "util/driver.h"
#include "util/jam_purge.h"
#include "util/msg_purge.h"
#include "util/purge.h"

namespace korv::util {
namespace {

constexpr uint32_t kNow = 1800000000, kDay = 86400;

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// One message of a generated base.
struct Stored {
  uint32_t processed = kNow;
  uint32_t written = kNow;
  bool deleted = false;
  uint32_t gapBefore = 0;  // missing numbers in front of it
};

// The numbers from first to last, after those given.
std::vector<int> Range(int first, int last, std::initializer_list<int> before = {}) {
  std::vector<int> v(before);
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

std::vector<Stored> Dated(std::initializer_list<uint32_t> processed) {
  std::vector<Stored> stored;
  for (uint32_t p : processed) stored.push_back({p, p});
  return stored;
}

class JamPurgeTest : public test::AreaTest {
 protected:
  AreaRecord Area(uint16_t age, uint16_t limit) { return NewArea("JAM.ECHO", 3, "jam", age, limit); }
  // The purge of one area at the time kNow; true when aborted.
  bool Purge(uint16_t age, uint16_t limit) {
    PurgeSetNow(kNow);
    Progress progress(" Purge ");
    return JamPurge(Area(age, limit), progress);
  }
  // Messages "message 1" ... numbered from firstNumber, with their dates, marks and gaps.
  // Returns the header offsets.
  std::vector<uint32_t> WriteBase(const std::vector<Stored>& stored, uint32_t firstNumber = 1,
                                  uint32_t longSubfieldEvery = 0) {
    fixture::MsgDirOptions o;
    o.messages = uint32_t(stored.size());
    o.longBodyEvery = 0;
    std::vector<fixture::FixtureMessage> msgs = fixture::MakeMessages(o);
    for (size_t i = 0; i < msgs.size(); ++i) msgs[i].subject = "message " + std::to_string(i + 1);
    fixture::JamOptions jo;
    jo.firstNumber = firstNumber;
    jo.longSubfieldEvery = longSubfieldEvery;
    std::vector<uint32_t> offsets = fixture::WriteJamBase(sys / "jam", msgs, jo);
    std::string jhr = sys.Read("jam.JHR"), jdx = sys.Read("jam.JDX"), index;
    uint32_t number = firstNumber, active = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
      const Stored& s = stored[i];
      number += s.gapBefore;
      Put32(jhr, offsets[i] + 36, s.written);
      Put32(jhr, offsets[i] + 44, s.processed);
      Put32(jhr, offsets[i] + 48, number);
      if (s.deleted) jhr[offsets[i] + 55] = char(0x81);
      active += !s.deleted;
      index.resize(size_t(number - firstNumber) * 8, '\xFF');
      index += jdx.substr(i * 8, 8);
      ++number;
    }
    Put32(jhr, 12, active);
    sys.Write("jam.JHR", jhr);
    sys.Write("jam.JDX", index);
    return offsets;
  }
  std::string Files() { return sys.Read("jam.JHR") + "|" + sys.Read("jam.JDT") + "|" + sys.Read("jam.JDX"); }
  // ExpectOldOrPurgedAfter on a base of 60 messages purged down to 20.
  template <typename Attack>
  void SmallPurgeAfter(Attack attack) {
    AreaAppend(Area(0, 20));
    fixture::MsgDirOptions o;
    o.messages = 60;
    o.longBodyEvery = 0;
    fixture::WriteJamBase(sys / "jam", fixture::MakeMessages(o));
    ExpectOldOrPurgedAfter(20, attack);
  }
  // Runs the purge of the base (which keeps `kept` messages) under attack(reset, work, whole,
  // check), one of the disruptions of tests/support/child.h, and checks what each disruption (a
  // failing call's number, a kill's call number or microseconds) left.
  template <typename Attack>
  void ExpectOldOrPurgedAfter(size_t kept, Attack attack) {
    const std::string old = Files(), lastRead = sys.Read("jam.JLR");
    const std::string oldJhr = sys.Read("jam.JHR"), oldJdt = sys.Read("jam.JDT"), oldJdx = sys.Read("jam.JDX");
    auto restore = [&] {
      sys.Write("jam.JHR", oldJhr);
      sys.Write("jam.JDT", oldJdt);
      sys.Write("jam.JDX", oldJdx);
      for (const char* f : {"jam.$$H", "jam.$$T", "jam.$$I", "jam.$$S"}) std::remove((sys / f).c_str());
    };
    auto purge = [] { UtilPurgeAll(kAllGroups); };
    std::string purged;
    auto whole = [&] {
      purged = Files();
      ASSERT_NE(purged, old);
      ASSERT_EQ(fixture::ReadJamBase(sys / "jam").messages.size(), kept);
    };
    attack(restore, purge, whole, [&](int at) {
      {
        JamBase next;  // the next program to open the base completes what was left
        next.Open(JamMode::Shared, "JAM.ECHO", sys / "jam");
      }
      const std::string now = Files();
      ASSERT_TRUE(now == old || now == purged) << "disrupted at " << at;
      ASSERT_EQ(sys.Read("jam.JLR"), lastRead);
      if (now == old) {
        test::RunInChild(purge);  // a rerun without the disruption finishes the job
        ASSERT_TRUE(Files() == purged) << "rerun after a disruption at " << at;
      }
    });
  }
  // The messages left, by the k of their subject "message k".
  std::vector<int> Kept() {
    fixture::JamFile f = fixture::ReadJamBase(sys / "jam");
    EXPECT_EQ(f.problem, "");
    std::vector<int> kept;
    for (const auto& m : f.messages) kept.push_back(std::stoi(m.Subfield(6).substr(8)));
    return kept;
  }
  void ExpectNoWorkFiles() {
    for (const char* f : {"jam.$$H", "jam.$$T", "jam.$$I", "jam.$$S"}) EXPECT_FALSE(sys.Exists(f)) << f;
  }
};

TEST_F(JamPurgeTest, ByAgeAndByCountThroughTheDriver) {
  AreaAppend(Area(30, 3));
  const uint32_t now = uint32_t(SecondsAsIfUtc(LocalNow()));
  std::vector<Stored> stored =
      Dated({now - 40 * kDay, now - 5 * kDay, now - 4 * kDay, now - 3 * kDay, now - 2 * kDay, now - kDay, now});
  stored[5].deleted = true;
  WriteBase(stored, 10);
  const uint64_t before = Files().size();
  UtilPurgeAll(0x03FFFFFF);
  // 1 too old, 6 deleted; of 2, 3, 4, 5 and 7 the first two go over the limit of three.
  EXPECT_EQ(Kept(), (std::vector<int>{4, 5, 7}));
  fixture::JamFile f = fixture::ReadJamBase(sys / "jam");
  EXPECT_EQ(f.baseNumber, 13u);  // the dropped first messages move the base number up
  EXPECT_EQ(f.active, 3u);
  EXPECT_EQ(f.modCounter, 2u);   // one pass by age, one more by count
  // The deleted message in the middle leaves a missing-number record; texts follow each other.
  ASSERT_EQ(f.index.size(), 4u);
  EXPECT_EQ(f.index[2].second, 0xFFFFFFFFu);
  EXPECT_EQ(f.messages[0].textOffset, 0u);
  EXPECT_EQ(f.messages[1].textOffset, f.messages[0].textLength);
  EXPECT_LT(Files().size(), before);
  ExpectNoWorkFiles();
  const std::string log = LogText();
  EXPECT_NE(log.find("\r\n         JAM    Old: "), std::string::npos) << log;
  EXPECT_NE(log.find("% in JAM.ECHO\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot be handled"), std::string::npos) << log;
}

struct Boundary {
  const char* name;
  std::vector<Stored> stored;
  uint16_t age, limit;
  std::vector<int> kept;
  uint32_t passes;  // the growth of the modification counter
  int64_t now = kNow;
};

// n messages dated kNow - n + i, with some of them changed.
std::vector<Stored> Ascending(int n, std::initializer_list<std::pair<int, uint32_t>> changed = {}) {
  std::vector<Stored> stored;
  for (int i = 0; i < n; ++i) stored.push_back({kNow - n + i, kNow - n + i});
  for (auto [k, date] : changed) stored[k - 1] = {date, date};
  return stored;
}

TEST_F(JamPurgeTest, Boundaries) {
  std::vector<Stored> withDeleted = Dated({1, kNow, kNow});
  withDeleted[1].deleted = true;
  const std::vector<Boundary> cases = {
      {"age 0 and limit 0 only compact", withDeleted, 0, 0, {1, 3}, 1},
      {"a date at the cut-off stays", Dated({kNow - 10 * kDay - 1, kNow - 10 * kDay, kNow}), 10, 0, {2, 3}, 1},
      {"an age beyond 32-bit seconds trims nothing", Dated({1, 315532800, kNow}), 65535, 0, {1, 2, 3}, 1},
      {"future dates stay", Dated({kNow - 20 * kDay, 0xF0000000, kNow + kDay}), 10, 0, {2, 3}, 1},
      {"a purge after 2038", Dated({0x80000000, 0x90000000 - 5 * kDay}), 10, 0, {2}, 1, 0x90000000},
      {"dates after 2038 count for the limit", Dated({0x90000000, 0x80000000, 0xF0000000}), 0, 2, {2, 3}, 2},
      {"processed 0 counts by written, both 0 as 1970", {{0, kNow}, {0, 0}, {kNow - 20 * kDay, kNow}}, 10, 0, {1}, 1},
      {"exactly at the limit", Dated({1, 2, 3}), 0, 3, {1, 2, 3}, 1},
      // All messages fit the table of the 128 oldest, and the first of them in index order go.
      {"a small base drops by index order", Dated({3, 1, 2}), 0, 2, {2, 3}, 2},
      {"the youngest is no candidate", Ascending(130, {{1, kNow}}), 0, 129, Range(3, 130, {1}), 2},
      {"the last pass drops by index order among the 128 oldest", Ascending(130, {{1, kNow - 100}, {130, 1}}), 0, 129,
       Range(2, 130), 2},
      {"equal dates: earlier in index order is older", std::vector<Stored>(129, Stored{}), 0, 1, {129}, 2},
      {"400 over the limit take four extended passes", Ascending(410), 0, 10, Range(401, 410), 5},
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBase(c.stored);
    PurgeSetNow(c.now);
    Progress progress(" Purge ");
    JamPurge(Area(c.age, c.limit), progress);
    EXPECT_EQ(Kept(), c.kept);
    fixture::JamFile f = fixture::ReadJamBase(sys / "jam");
    EXPECT_EQ(f.modCounter, c.passes);
    EXPECT_EQ(f.baseNumber, uint32_t(c.kept.front()));
    EXPECT_EQ(f.active, c.kept.size());
  }
}

TEST_F(JamPurgeTest, EmptyIndexIsOnlyReported) {
  WriteBase({});
  const std::string before = Files();
  Purge(0, 0);
  EXPECT_EQ(Files(), before);
  EXPECT_NE(LogText().find("JAM    Old:     1024b New:     1024b Saves:   0% in JAM.ECHO"), std::string::npos);
}

TEST_F(JamPurgeTest, EmptiedBaseNumbersOnAfterItsLastMessage) {
  std::vector<Stored> stored = Dated({1, 2, 3});
  stored[2].gapBefore = 2;
  WriteBase(stored, 7);  // numbers 7, 8, 11
  Purge(10, 0);
  fixture::JamFile f = fixture::ReadJamBase(sys / "jam");
  EXPECT_TRUE(f.messages.empty());
  EXPECT_EQ(f.baseNumber, 12u);
  EXPECT_EQ(f.active, 0u);
  EXPECT_EQ(sys.Read("jam.JDX"), "");
  EXPECT_EQ(sys.Read("jam.JDT"), "");
}

TEST_F(JamPurgeTest, LargeGapIsAdvised) {
  std::vector<Stored> stored(80, Stored{});
  stored[40].gapBefore = 1100;  // long subfields make room for that many headers in the .JHR
  WriteBase(stored, 1, 1);
  Purge(0, 0);
  EXPECT_EQ(fixture::ReadJamBase(sys / "jam").index.size(), 1180u);
  EXPECT_NE(LogText().find("[JAM] Advise: renumber JAM.ECHO to save space"), std::string::npos);
}

struct BaseFiles {
  std::string jhr, jdt, jdx;
};

struct Damage {
  const char* name;
  void (*spoil)(BaseFiles& f, const std::vector<uint32_t>& header);
  const char* logged;
};

TEST_F(JamPurgeTest, DamagedBaseIsReportedAndLeftAsItWas) {
  const char* order = "[JAM] Error in message order; cannot pack or index;\r\n         Please renum JAM.ECHO\r\n";
  const char* copy = "[JAM] Error copying to new base for JAM.ECHO\r\n";
  const std::vector<Damage> cases = {
      {"index names no header", [](BaseFiles& f, auto&) { Put32(f.jdx, 2 * 8 + 4, 5); },
       "[JAM] Error reading  header for msg 3 in\r\n         JAM.ECHO, possible index failure?\r\n"},
      {"numbers out of order", [](BaseFiles& f, auto& at) { Put32(f.jhr, at[2] + 48, 1); }, order},
      // A damaged number far ahead would fill the disk with missing-number records.
      {"number beyond what the header file can hold",
       [](BaseFiles& f, auto& at) { Put32(f.jhr, at[3] + 48, 4000000000u); }, order},
      {"text past the text file", [](BaseFiles& f, auto& at) { Put32(f.jhr, at[1] + 64, 0x10000000); }, copy},
      {"subfields past the header file", [](BaseFiles& f, auto& at) { Put32(f.jhr, at[3] + 8, 0x10000000); }, copy},
      {"index ends in a partial record", [](BaseFiles& f, auto&) { f.jdx += "abc"; },
       "[JAM] Damaged messagebase JAM.ECHO (index file ends in a partial record); not purged\r\n"},
      {"no signature", [](BaseFiles& f, auto&) { f.jhr[0] = 'X'; },
       "[JAM] Damaged messagebase JAM.ECHO (no signature); not purged\r\n"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> headers = WriteBase(Dated({1, 2, 3, 4}));
    BaseFiles f{sys.Read("jam.JHR"), sys.Read("jam.JDT"), sys.Read("jam.JDX")};
    c.spoil(f, headers);
    sys.Write("jam.JHR", f.jhr);
    sys.Write("jam.JDT", f.jdt);
    sys.Write("jam.JDX", f.jdx);
    const std::string before = Files();
    Purge(0, 2);
    EXPECT_EQ(Files(), before);
    ExpectNoWorkFiles();
    const std::string log = LogText();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(log.find("JAM    Old:"), std::string::npos) << log;
    std::remove((cwd / "KORVANE.LOG").c_str());
  }
}

// A sparse index file of gigabytes (damage, or a file system that lies) is refused with a line,
// not read into memory: the run goes on.
TEST_F(JamPurgeTest, AnIndexLargerThanMemoryIsSkippedNotLoaded) {
  WriteBase(Dated({1, 2, 3}));
  const std::string jhr = sys.Read("jam.JHR"), jdt = sys.Read("jam.JDT");
  const off_t huge = off_t(6) << 30;
  ASSERT_EQ(truncate((sys / "jam.JDX").c_str(), huge), 0);
  SetFreeMemoryOverride(uint64_t(1) << 30);
  Purge(0, 1);
  SetFreeMemoryOverride(std::nullopt);
  EXPECT_EQ(sys.Read("jam.JHR"), jhr);
  EXPECT_EQ(sys.Read("jam.JDT"), jdt);
  EXPECT_EQ(std::filesystem::file_size(sys / "jam.JDX"), uintmax_t(huge));
  const std::string log = LogText();
  EXPECT_NE(log.find("bytes is more than memory holds; JAM.ECHO skipped"), std::string::npos) << log;
}

TEST_F(JamPurgeTest, SwapThatCannotStartLeavesTheOldBase) {
  WriteBase(Dated({1, 2, 3}));
  const std::string before = Files();
  FaultReset();
  FaultArm(FaultCall::Create, 4, EACCES);  // the intent file, after the work files, cannot be made
  Purge(0, 1);
  FaultReset();
  EXPECT_EQ(Files(), before);
  for (const char* f : {"jam.$$H", "jam.$$T", "jam.$$I"}) EXPECT_FALSE(sys.Exists(f)) << f;
  EXPECT_NE(LogText().find("[JAM] Error while putting new base in place for JAM.ECHO"), std::string::npos);
}

TEST_F(JamPurgeTest, LockedBaseIsRetriedThenSkipped) {
  WriteBase(Dated({1, 2, 3}));
  const std::string before = Files();
  int gateway = open((sys / "jam.JHR").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(gateway));
  Purge(0, 1);
  EXPECT_EQ(Files(), before);
  std::string log = LogText();
  EXPECT_NE(log.find("[JAM] Found JAM.ECHO locked, retrying"), std::string::npos) << log;
  EXPECT_NE(log.find("[JAM] Time-out on file lock request for " + sys / "jam" + "\r\n"), std::string::npos) << log;
  // A lock given back while the purge retries lets it go on.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    UnlockFirstByte(gateway);
  });
  Purge(0, 1);
  release.join();
  close(gateway);
  EXPECT_EQ(Kept(), std::vector<int>{3});
}

TEST_F(JamPurgeTest, EscLeavesTheBaseAsItWas) {
  ScreenClose();
  auto keys = std::make_unique<ScriptedBackend>();
  ScriptedBackend* screen = keys.get();
  ScreenUseBackend(std::move(keys));
  ScreenOpen("Korvane Util", "0.92 gamma");
  WriteBase(Dated({1, 2, 3}));
  const std::string before = Files();
  screen->Push({KeyPress{key::kEsc, 27}});
  EXPECT_TRUE(Purge(0, 1));
  EXPECT_EQ(Files(), before);
  ExpectNoWorkFiles();
}

// Every create, write, flush and rename of the purge failing in turn, or the purge killed at any
// moment: the next program finds the whole old base or the whole purged one, byte for byte, and a
// rerun without the disruption finishes the job.
TEST_F(JamPurgeTest, AFailureAtAnyCallLeavesTheOldOrThePurgedBase) {
  SmallPurgeAfter([](auto... run) { test::FailEachKindAtEveryCall(run...); });
}

TEST_F(JamPurgeTest, KilledBeforeAnyFileCallLeavesTheOldOrThePurgedBase) {
  SmallPurgeAfter([](auto... run) { test::KillAtEveryBoundary(run...); });
}

TEST_F(JamPurgeTest, KilledAtAnyMomentLeavesTheOldOrThePurgedBase) {
  AreaAppend(Area(0, 1000));
  fixture::MsgDirOptions o;
  o.messages = 3000;
  o.longBodyEvery = 0;
  fixture::JamOptions jo;
  jo.deletedEvery = 7;
  fixture::WriteJamBase(sys / "jam", fixture::MakeMessages(o), jo);
  ExpectOldOrPurgedAfter(1000, [](auto... run) { test::KillAtEveryMoment({5, 5}, run...); });
}

}  // namespace
}  // namespace korv::util
