#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>

#include "msgbase/msgheader.h"
#include "platform/clock.h"
#include "tests/support/child.h"
#include "tests/tdb/database_fixture.h"
#include "tests/util/area_fixture.h"
#include "util/driver.h"
#include "util/msg_purge.h"
#include "util/msg_renumber.h"
#include "util/purge.h"

namespace korv::util {
namespace {

class MsgAreaTest : public test::AreaTest {
 protected:
  void AddArea(const std::string& tag, uint16_t age, uint16_t limit) { AreaTest::AddArea(tag, 1, "area", age, limit); }
  // A message file whose date is daysAgo days back.
  void WriteMsg(const std::string& name, int daysAgo = 0, const std::string& marker = "") {
    MsgHeader h;
    h.SetText(msghdr::Subject, marker.empty() ? name : marker);
    sys.Write("area/" + name, std::string(h.bytes.begin(), h.bytes.end()) + "text" + std::string(1, '\0'));
    struct utimbuf times {};
    times.actime = times.modtime = time(nullptr) - time_t(daysAgo) * 86400 - 3600;
    utime((sys / ("area/" + name)).c_str(), &times);
  }
  std::string Subject(const std::string& name) {
    MsgHeader h;
    std::string f = sys.Read("area/" + name);
    std::copy(f.begin(), f.begin() + 190, h.bytes.begin());
    return h.Text(msghdr::Subject);
  }
  void Scattered(int count);
  int scattered = 0;
  void ExpectScatteredKept();
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(sys / "area")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(MsgAreaTest, PurgeByAgeThenByNumber) {
  AddArea("ECHO", 10, 3);
  WriteMsg("1.MSG", 30);
  WriteMsg("2.MSG", 20);
  for (int n = 3; n <= 7; ++n) WriteMsg(std::to_string(n) + ".MSG", 1);
  UtilPurgeAll(0x03FFFFFF);
  EXPECT_EQ(Files(), (std::vector<std::string>{"5.MSG", "6.MSG", "7.MSG"}));  // the highest numbers stay
  std::string log = LogText();
  EXPECT_NE(log.find("         *.MSG  Old:    7 msgs New:    3 msgs Saves:  57% in ECHO\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" Purging finished\r\n"), std::string::npos);
}

TEST_F(MsgAreaTest, NothingToPurgeSavesZero) {
  AddArea("ECHO", 0, 0);
  WriteMsg("1.MSG", 400);
  UtilPurgeAll(0x03FFFFFF);
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_NE(LogText().find("Old:    1 msgs New:    1 msgs Saves:   0% in ECHO"), std::string::npos);
}

// An echo area whose path names the netmail directory in another spelling never purges it; of
// two areas on one base only the first in record order is purged; a path climbing out of the
// current directory is left alone. Each skip is one log line naming both sides.
TEST_F(MsgAreaTest, PurgeKeepsOffMailDirectoriesAndSharedBases) {
  Config().record.SetByte(cfg::NetmailType, 1);
  Config().record.SetText(cfg::NetmailPath, sys / "area/");
  AreaTest::AddArea("NETMAIL.TWIN", 1, "area/.", 0, 3);
  for (int n = 1; n <= 7; ++n) WriteMsg(std::to_string(n) + ".MSG", 1);
  UtilPurgeAll(0x03FFFFFF);
  EXPECT_EQ(Files().size(), 7u);
  EXPECT_NE(LogText().find(" NETMAIL.TWIN skipped: its base " + (sys / "area/.") + " is also the netmail directory " +
                           (sys / "area/")),
            std::string::npos)
      << LogText();

  Config().record.SetByte(cfg::NetmailType, 2);
  AreaTest::AddArea("SECOND", 1, "area//", 0, 1);
  AreaRecord parent = NewArea("PARENT", 1, "", 0, 1);
  parent.SetText(area::FidoPath, "..");
  AreaAppend(parent);
  UtilPurgeAll(0x03FFFFFF);
  EXPECT_EQ(Files(), (std::vector<std::string>{"5.MSG", "6.MSG", "7.MSG"})) << "NETMAIL.TWIN's limit, not SECOND's";
  const std::string log = LogText();
  EXPECT_NE(log.find(" SECOND skipped: its base " + (sys / "area//") + " is also the base of area NETMAIL.TWIN (" +
                     (sys / "area/.") + ")"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" PARENT skipped: its path .. climbs out of "), std::string::npos);
}

TEST(PurgeTime, CutOffInSixtyFourBits) {
  PurgeSetNow(1700000000);
  EXPECT_EQ(PurgeCutOff::ForAge(10).At(), 1700000000 - 864000);
  EXPECT_EQ(PurgeCutOff::ForAge(0).At(), std::nullopt);
  EXPECT_EQ(PurgeCutOff::ForAge(65535).At(), std::nullopt);  // before 1970: no age limit, never "everything"
  EXPECT_FALSE(PurgeCutOff::ForAge(65535).Drops(0));
  EXPECT_EQ(SavedPercent(0, 0), 0);
  EXPECT_EQ(SavedPercent(150, 100), 33);
}

TEST_F(MsgAreaTest, RenumberMovesLastRead) {
  AddArea("ECHO", 0, 0);
  struct Case {
    std::vector<std::string> names;
    uint16_t lastRead;
    std::vector<std::string> after;
    uint16_t lastReadAfter;
  } cases[] = {
      {{"3.MSG", "7.MSG", "12.MSG"}, 7, {"1.MSG", "2.MSG", "3.MSG"}, 2},
      {{"3.MSG", "7.MSG", "12.MSG"}, 5, {"1.MSG", "2.MSG", "3.MSG"}, 5},  // no such message: kept
      {{}, 9, {}, 1},                                                    // empty directory
      {{"2.msg", "0003.MSG", "9.MSG"}, 9, {"1.MSG", "2.MSG", "3.MSG"}, 3},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(sys / "area");
    std::filesystem::create_directory(sys / "area");
    for (const std::string& n : c.names) WriteMsg(n, 0, "was " + n);
    sys.Write("area/LASTREAD", std::string{char(c.lastRead), 0});
    UtilRenumberMsgAll(0x03FFFFFF);
    std::vector<std::string> files = Files();
    files.erase(std::remove(files.begin(), files.end(), "LASTREAD"), files.end());
    EXPECT_EQ(files, c.after);
    std::string lr = sys.Read("area/LASTREAD");
    EXPECT_EQ(uint8_t(lr[0]), c.lastReadAfter);
    if (!c.names.empty()) {
      EXPECT_EQ(Subject(c.after.back()), "was " + c.names.back());
    }
  }
}

TEST_F(MsgAreaTest, RenumberKilledHalfwayIsCompletedNextTime) {
  AddArea("ECHO", 0, 0);
  for (int n : {5, 10, 15, 20}) WriteMsg(std::to_string(n) + ".MSG", 0, "was " + std::to_string(n));
  sys.Write("area/LASTREAD", std::string{15, 0});
  // The first two renames were done when the program was killed.
  std::rename((sys / "area/5.MSG").c_str(), (sys / "area/1.MSG").c_str());
  std::rename((sys / "area/10.MSG").c_str(), (sys / "area/2.MSG").c_str());
  sys.Write("area/RENUM.$$S", "5.MSG\t1.MSG\n10.MSG\t2.MSG\n15.MSG\t3.MSG\n20.MSG\t4.MSG\nLASTREAD\t3\nEND\n");
  UtilLinkAll(0x03FFFFFF);  // any *.MSG operation completes it first
  EXPECT_EQ(Files(), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG", "4.MSG", "LASTREAD"}));
  EXPECT_EQ(Subject("3.MSG"), "was 15");
  EXPECT_EQ(uint8_t(sys.Read("area/LASTREAD")[0]), 3);
  EXPECT_NE(LogText().find(" Completed the interrupted renumbering of "), std::string::npos);
}

// A renumbering intent that is not ours to trust (damaged, or planted to rename other files) is
// refused whole: no rename, no crash, the area left alone with one line, every run.
TEST_F(MsgAreaTest, ADamagedRenumberIntentIsRefusedWhole) {
  AddArea("ECHO", 0, 0);
  const std::string damaged[] = {
      "5.MSG\t1.MSG\nLASTREAD\t99999999999999999999\nEND\n",  // once ended every run
      "5.MSG\t1.MSG\nLASTREAD\t70000\nEND\n",                 // would wrap to 4464
      "5.MSG\t../../etc/1.MSG\nEND\n",
      "5.MSG\tAREABASE.TDB\nEND\n",
      "5.MSG\t1.MSG\ngarbage\nEND\n",
  };
  for (const std::string& intent : damaged) {
    SCOPED_TRACE(intent);
    for (int n : {5, 10}) WriteMsg(std::to_string(n) + ".MSG", 0, "was " + std::to_string(n));
    sys.Write("area/RENUM.$$S", intent);
    UtilLinkAll(kAllGroups);
    UtilRenumberMsgAll(kAllGroups);
    EXPECT_EQ(Files(), (std::vector<std::string>{"10.MSG", "5.MSG", "RENUM.$$S"}));
    EXPECT_NE(LogText().find("RENUM.$$S line "), std::string::npos);
    std::filesystem::remove_all(sys / "area");
    std::filesystem::create_directory(sys / "area");
  }
}

// count messages numbered 10, 13, 16, ..., the LASTREAD pointer on the one in the middle.
void MsgAreaTest::Scattered(int count) {
  scattered = count;
  std::filesystem::remove_all(sys / "area");
  std::filesystem::create_directory(sys / "area");
  for (int n = 1; n <= count; ++n) WriteMsg(std::to_string(n * 3 + 7) + ".MSG", 0, "m" + std::to_string(n));
  const int middle = count / 2 * 3 + 7;
  sys.Write("area/LASTREAD", std::string{char(middle & 0xFF), char(middle >> 8)});
  LogClose();
  cwd.Write("KORVANE.LOG", "");
}

// Every message there once, under any numbers, and LASTREAD still on the same message.
void MsgAreaTest::ExpectScatteredKept() {
  std::map<std::string, int> seen;
  for (const std::string& f : Files())
    if (f != "LASTREAD" && f != "RENUM.$$S") ++seen[Subject(f)];
  ASSERT_EQ(seen.size(), size_t(scattered));
  for (auto& [subject, count] : seen) ASSERT_EQ(count, 1) << subject;
  std::string lr = sys.Read("area/LASTREAD");
  int lastRead = uint8_t(lr[0]) | uint8_t(lr[1]) << 8;
  EXPECT_EQ(Subject(std::to_string(lastRead) + ".MSG"), "m" + std::to_string(scattered / 2));
}

TEST_F(MsgAreaTest, RenumberKilledBeforeAnyFileCallLosesNothing) {
  AddArea("ECHO", 0, 0);
  test::KillAtEveryBoundary([&] { Scattered(30); }, [] { UtilRenumberMsgAll(kAllGroups); }, [] {}, [&](int) {
    MsgCompleteRenumber(sys / "area/");
    ExpectScatteredKept();
  });
}

TEST_F(MsgAreaTest, RenumberKilledAtAnyMomentLosesNothing) {
  AddArea("ECHO", 0, 0);
  test::KillAtEveryMoment({5, 5}, [&] { Scattered(300); }, [] { UtilRenumberMsgAll(kAllGroups); }, [] {}, [&](int delay) {
    SCOPED_TRACE("killed after " + std::to_string(delay));
    MsgCompleteRenumber(sys / "area/");
    ExpectScatteredKept();
  });
}

// A failed rename or LASTREAD write leaves the intent for the next run, which completes it.
TEST_F(MsgAreaTest, RenumberWithAFailedFileCallLosesNothing) {
  AddArea("ECHO", 0, 0);
  auto renumber = [] { UtilRenumberMsgAll(kAllGroups); };
  std::vector<std::string> renumbered;
  auto whole = [&] { renumbered = Files(); };
  test::FailEachKindAtEveryCall([&] { Scattered(30); }, renumber, whole, [&](int) {
    MsgCompleteRenumber(sys / "area/");  // what the next program over the area does first
    ExpectScatteredKept();
    if (Files() != renumbered) {
      EXPECT_TRUE(test::TellsAFault(LogText())) << LogText();
      test::RunInChild(renumber);
      ASSERT_EQ(Files(), renumbered);
      ExpectScatteredKept();
    }
  });
}

}  // namespace
}  // namespace korv::util
