// Deleting areas: exactly the base's own files go, every unsafe or shared path keeps them and
// says why, and the rapid delete leaves no subscription pointing at a deleted area.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "confedit/area_delete.h"
#include "confedit/area_edit.h"
#include "confedit/area_edit_form.h"
#include "tests/confedit/area_edit_fixture.h"

namespace korv {
namespace {

using namespace test;
using namespace confedit;

class AreaDeleteTest : public AreaEditorTest {
 protected:
  void SetUp() override {
    AreaEditorTest::SetUp();
    for (const char* f : {"mail/echo/1.MSG", "mail/echo/0002.msg", "mail/echo/LASTREAD", "mail/echo/README.MSG",
                          "mail/echo/1.MSG.bak", "mail/echo/notes.txt", "mail/echo/12a.MSG", "mail/echo/3.MSG/keep",
                          "mail/echo2/1.MSG", "mail/1.MSG", "mail/ECHO1.MSG", "sq/BASE.SQD", "sq/BASE.SQI",
                          "sq/BASE.SQL", "sq/BASE.SQB", "sq/BASE2.SQD", "sq/BASE.SQD.keep", "sq/.SQD", "jam/BASE.JHR",
                          "jam/BASE.JDT", "jam/BASE.JDX", "jam/BASE.JLR", "jam/BASE.JHR.bak", "jam/BASE2.JHR", "1.MSG",
                          "drivec/1.MSG"})
      dir.Write(f, "x");
  }
  void TearDown() override {
    unsetenv("KORVANE_DRIVE_C");
    AreaEditorTest::TearDown();
  }
  std::vector<std::string> Missing(const std::vector<std::string>& files) const {
    std::vector<std::string> missing;
    for (const std::string& f : files)
      if (!std::filesystem::exists(dir / f)) missing.push_back(f);
    return missing;
  }
  // Every file in the tree but the log, which the refusals write to.
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      if (e.is_regular_file() && e.path().filename() != "KORVANE.LOG")
        files.push_back(e.path().string().substr(dir.path().size()));
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string DeleteWithFiles(uint16_t nr) {
    BaseFileGuard guard;
    return AreaDelete(nr, &guard);
  }
};

TEST_F(AreaDeleteTest, OnlyTheBaseFilesGo) {
  struct Case {
    uint8_t type;
    const char* path;
    std::vector<std::string> gone;
  };
  const Case cases[] = {
      {1, "mail/echo/", {"mail/echo/1.MSG", "mail/echo/0002.msg", "mail/echo/LASTREAD"}},
      {1, "mail/echo", {"mail/echo/1.MSG", "mail/echo/0002.msg", "mail/echo/LASTREAD"}},  // separator added
      {2, "sq/BASE", {"sq/BASE.SQD", "sq/BASE.SQI", "sq/BASE.SQL"}},
      {3, "jam/BASE", {"jam/BASE.JHR", "jam/BASE.JDT", "jam/BASE.JDX", "jam/BASE.JLR"}},
      {0, "mail/echo/", {}},
      {4, "mail/echo", {}},  // a stored type 4 deletes nothing
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::string> expected = AllFiles();
    for (const std::string& g : c.gone) expected.erase(std::find(expected.begin(), expected.end(), g));
    const uint16_t nr = AddArea("AREA", 1, c.type, (dir / c.path).c_str());
    EXPECT_EQ(DeleteWithFiles(nr), "") << c.path;
    EXPECT_EQ(AllFiles(), expected) << c.path;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "mail/echo")) << "never a directory";
    AreaRecord a;
    AreaRead(nr, a);
    EXPECT_EQ(a.Byte(area::Deleted), 1);
    TearDown();
  }
  SetUp();
}

// Each path keeps every file, the area is deleted all the same, and the reason is given.
TEST_F(AreaDeleteTest, UnsafeOrSharedPathsKeepTheFiles) {
  std::filesystem::create_directory_symlink("/", dir / "root");
  struct Case {
    uint8_t type;
    std::string path;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {1, "", "path is empty"},
      {1, "   ", "path is empty"},
      {1, "../" + std::filesystem::path(dir.path()).parent_path().filename().string() + "/mail/echo/", "\"..\""},
      {1, ".", "is the system directory"},
      {1, dir.path(), "is the system directory"},
      {1, dir / "root/", "root directory"},
      {1, "C:\\", "root directory"},
      {1, "/", "root directory"},
      {2, dir / "sq/", "names a directory"},
      {1, "Q:\\MAIL\\", "not mapped"},
  };
  setenv("KORVANE_DRIVE_C", (dir / "drivec").c_str(), 1);
  dir.Enter();
  const std::vector<std::string> files = AllFiles();
  for (const Case& c : cases) {
    const uint16_t nr = AddArea("BAD", 1, c.type, c.path.c_str());
    const std::string why = DeleteWithFiles(nr);
    EXPECT_NE(why.find(c.reason), std::string::npos) << "[" << c.path << "] " << why;
    EXPECT_EQ(AllFiles(), files) << c.path;
    AreaRecord a;
    AreaRead(nr, a);
    EXPECT_EQ(a.Byte(area::Deleted), 1);
  }
}

TEST_F(AreaDeleteTest, SharedBasesAreKept) {
  const std::vector<std::string> files = AllFiles();
  const uint16_t first = AddArea("FIRST", 1, 1, (dir / "mail/echo/").c_str());
  const uint16_t second = AddArea("SECOND", 1, 1, (dir / "MAIL/ECHO").c_str());  // the same directory, spelt otherwise
  EXPECT_NE(DeleteWithFiles(first).find("is also the base of area SECOND"), std::string::npos);
  EXPECT_EQ(AllFiles(), files);
  EXPECT_EQ(DeleteWithFiles(second), "") << "the last user of a base takes its files";
  EXPECT_EQ(Missing({"mail/echo/1.MSG", "mail/echo/LASTREAD"}).size(), 2u);

  Config().record.SetByte(cfg::NetmailType, 2);
  Config().record.SetText(cfg::NetmailPath, dir / "sq/BASE");
  const uint16_t net = AddArea("NETMAIL.COPY", 1, 2, (dir / "sq/BASE").c_str());
  EXPECT_NE(DeleteWithFiles(net).find("is also the netmail base"), std::string::npos);
  EXPECT_TRUE(Missing({"sq/BASE.SQD"}).empty());
}

// However the path of a live base or a mail directory is spelt, deleting another area with its
// files leaves that base whole.
TEST_F(AreaDeleteTest, AliasesOfALiveBaseKeepItsFiles) {
  Config().record.SetByte(cfg::NetmailType, 1);
  Config().record.SetText(cfg::NetmailPath, dir / "mail/echo/");
  AddArea("LIVE", 1, 3, (dir / "jam/BASE").c_str());
  std::filesystem::create_directory_symlink(dir / "mail/echo", dir / "netlink");
  dir.Enter();
  const std::vector<std::string> files = AllFiles();
  struct Case {
    uint8_t type;
    std::string path;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {1, dir / "mail/echo/.", "is also the netmail directory"},
      {1, dir / "mail//echo", "is also the netmail directory"},
      {1, dir / "mail/echo///", "is also the netmail directory"},
      {1, dir / "netlink/", "is also the netmail directory"},
      {1, "./mail/./echo", "is also the netmail directory"},
      {1, dir / "MAIL/ECHO", "is also the netmail directory"},
      {3, dir / "jam/./BASE", "is also the base of area LIVE"},
      {3, dir / "jam/base", "is also the base of area LIVE"},
      {2, "jam/BASE", "is also the base of area LIVE"},
  };
  for (const Case& c : cases) {
    const uint16_t nr = AddArea("ALIAS", 1, c.type, c.path.c_str());
    const std::string why = DeleteWithFiles(nr);
    EXPECT_NE(why.find(c.reason), std::string::npos) << "[" << c.path << "] " << why;
    EXPECT_EQ(AllFiles(), files) << c.path;
  }
}

// Through the list: Del, "Yes", files "Yes"; the kept files are named in a box.
TEST_F(AreaDeleteTest, TheListSaysWhyFilesWereKept) {
  AddArea("EMPTY.PATH", 1, 1, "");
  Keys({kEnter, kDel, kEnter, kEnter});
  AreaEditorRun();
  EXPECT_TRUE(Saw("Files of EMPTY.PATH not deleted: its message base path is empty"));
  AreaRecord a;
  AreaRead(1, a);
  EXPECT_EQ(a.Byte(area::Deleted), 1);
}

// A record with a looping subscriber chain, a user chain that loops back on itself, an origin
// AKA outside the table and a name of the full length: edited and deleted without a hang.
TEST_F(AreaDeleteTest, DamagedRecordIsEditedAndDeleted) {
  const uint16_t user = AddFido("2:280/3");
  const uint16_t nr = AddArea("X", 1, 1, "/DOES/NOT/EXIST/");
  SubscriptionRecord s1 = NewSubscriptionRecord(user), s2 = NewSubscriptionRecord(user), s3 = NewSubscriptionRecord(nr);
  s1.SetNext(2), s2.SetNext(1), s3.SetNext(3);
  for (const SubscriptionRecord& s : {s1, s2, s3}) ASSERT_NE(SubscrAppend(s), kNilRecord);
  AreaRecord a;
  AreaRead(nr, a);
  a.SetWord(area::FirstSubscription, 1);
  a.SetByte(area::OriginAka, 200);
  a.SetText(area::FidoName, std::string(60, 'N'));
  AreaWrite(nr, a);
  UserRecord u;
  UserRead(user, u);
  u.SetWord(user::FirstSubscription, 3);
  UserWrite(user, u);
  Keys({kEsc});
  AreaEdit(nr);
  EXPECT_EQ(DeleteWithFiles(nr), "");
  AreaRead(nr, a);
  EXPECT_EQ(a.Byte(area::Deleted), 1);
  UserRead(user, u);
  EXPECT_FALSE(ChainContains(u, nr));
}

TEST(AreaRangeSetTest, Ranges) {
  struct Case {
    const char* what;
    std::vector<uint16_t> numbers;
    size_t ranges;  // 0: fewer than a full set
    size_t refusedFrom;  // index of the first refused number; numbers.size() when none
  };
  std::vector<Case> cases(5);
  cases[0].what = "20 consecutive";
  for (uint16_t n = 1; n <= 20; ++n) cases[0].numbers.push_back(n);
  cases[0].ranges = 1;
  cases[1].what = "every second of 40";
  for (uint16_t n = 1; n <= 40; n += 2) cases[1].numbers.push_back(n);
  cases[1].ranges = 20;
  cases[2].what = "descending";
  for (uint16_t n = 30; n >= 1; --n) cases[2].numbers.push_back(n);
  cases[2].ranges = 1;
  cases[3].what = "1201 isolated: the last is refused";
  for (uint16_t n = 1; n <= 2401; n += 2) cases[3].numbers.push_back(n);
  cases[3].ranges = 1200;
  cases[3].refusedFrom = 1200;
  // 1200 isolated numbers, the gaps between them filled, then one more: the full set is
  // tidied into one range and takes it.
  cases[4].what = "a full set is tidied";
  for (uint16_t n = 1; n <= 2399; n += 2) cases[4].numbers.push_back(n);
  for (uint16_t n = 2; n <= 2398; n += 2) cases[4].numbers.push_back(n);
  cases[4].numbers.push_back(5000);
  cases[4].ranges = 0;  // fewer than a full set
  for (Case& c : cases) {
    if (c.refusedFrom == 0) c.refusedFrom = c.numbers.size();
    AreaRangeSet set;
    size_t refused = c.numbers.size();
    for (size_t i = 0; i < c.numbers.size(); ++i)
      if (!set.Add(c.numbers[i]) && refused == c.numbers.size()) refused = i;
    if (c.ranges) EXPECT_EQ(set.Ranges().size(), c.ranges) << c.what;
    else EXPECT_LT(set.Ranges().size(), AreaRangeSet::kMaxRanges) << c.what;
    EXPECT_EQ(refused, c.refusedFrom) << c.what;
    EXPECT_EQ(set.Total(), uint32_t(refused)) << c.what;
  }
}

// Every user's subscriptions name areas in use only, and every area's subscribers know it.
void ExpectChainsConsistent() {
  for (uint32_t u = 1; u <= UserCount(); ++u) {
    UserRecord user;
    UserRead(u, user);
    ChainIterator it(user);
    for (uint16_t a; it.Next(a);) {
      AreaRecord area;
      AreaRead(a, area);
      EXPECT_EQ(area.Byte(area::Deleted), 0) << "user " << u << " still subscribes deleted area " << a;
      EXPECT_TRUE(ChainContains(area, uint16_t(u))) << "area " << a << " lost user " << u;
    }
  }
}

class RapidDeleteTest : public AreaEditorTest {
 protected:
  // count areas in group A without a base path, each subscribed by two users.
  void Build(int count) {
    const uint16_t users[] = {AddFido("2:280/1"), AddUucp("site")};
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "AREA.%02d", i);
      const uint16_t nr = AddArea(name, 1, 1, "");
      for (uint16_t u : users) ASSERT_EQ(Connect(nr, u), ChainResult::Done);
    }
  }
  // Tags the first n areas of group A and deletes them with their files. The box naming the
  // kept files shows what ran under it. No keys follow: Esc typed ahead would stop the run.
  void DeleteFirst(int n) {
    Keys({kEnter});
    for (int i = 0; i < n; ++i) Keys({kF5});
    Keys({kDel, kEnter, kEnter});
    AreaEditorRun();
  }
  int InUse() {
    int n = 0;
    for (uint32_t a = 1; a <= AreaCount(); ++a) {
      AreaRecord rec;
      AreaRead(a, rec);
      n += rec.Byte(area::Deleted) == 0;
    }
    return n;
  }
};

// The rapid delete walks every user, so it also clears a subscription the area's own chain
// does not know of; the one-by-one method reaches only the users in that chain.
TEST_F(RapidDeleteTest, SixteenTaggedUseTheRapidDelete) {
  Build(20);
  const uint16_t oneSided = AddFido("2:280/9");
  UserRecord u;
  UserRead(oneSided, u);
  ASSERT_EQ(ChainAdd(u, 1), ChainResult::Done);
  UserWrite(oneSided, u);
  DeleteFirst(16);
  EXPECT_TRUE(Saw("(and 15 more areas, see the log)"));
  UserRead(oneSided, u);
  EXPECT_EQ(ChainCount(u), 0u);
  EXPECT_EQ(InUse(), 4);
  ExpectChainsConsistent();
  AreaRecord kept;
  AreaRead(17, kept);
  EXPECT_EQ(Links(kept), " 2:280/1 site") << "untagged areas keep their subscribers";
  AreaRead(1, kept);
  EXPECT_EQ(kept.Word(area::FirstSubscription), kNilRecord);
}

TEST_F(RapidDeleteTest, FifteenTaggedAreDeletedOneByOne) {
  Build(20);
  DeleteFirst(15);
  EXPECT_TRUE(Saw("(and 14 more areas, see the log)"));
  EXPECT_EQ(InUse(), 5);
  ExpectChainsConsistent();
}

}  // namespace
}  // namespace korv
