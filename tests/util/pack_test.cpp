/*
 * Tests the database pack. SelectionSortOrder must match a literal, unstable selection sort.
 * PackDatabases drops deleted area, user and list records, sorts areas by tag unless told to skip,
 * rebuilds subscription chains from users and areas, and keeps .OLD backups. An abort by key or
 * signal leaves everything as it was. Under injected failures and kills, a later open must find
 * the whole old set or the whole new one. An interrupted swap is completed at open from PACK.$$S,
 * unless its owner still holds the lock or the intent names a file the pack never replaces.
 */
#include "util/pack.h"

#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "platform/faults.h"
#include "platform/filelock.h"
#include "tdb/database_swap.h"
#include "util/pack_state.h"
#include "platform/interrupt.h"
#include "tests/support/child.h"
#include "tests/tdb/database_fixture.h"
#include "ui/backend_scripted.h"
#include "ui/screen.h"

namespace korv {
namespace {

using test::DatabaseTest;

// The sort as it always was: selection of the first smallest, exchanged into place.
std::vector<size_t> LiteralSelectionSort(const std::vector<std::string>& keys) {
  // Starts from the identity order and, for each slot i, finds the first smallest key in the rest.
  // Strict < keeps the earliest of equal keys, and the exchange moves the displaced index back,
  // which makes the order unstable. For B, B, A, slot 0 takes index 2 and index 0 goes to the end,
  // giving 2, 1, 0.
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    size_t min = i;
    for (size_t j = i + 1; j < order.size(); ++j)
      if (keys[order[j]] < keys[order[min]]) min = j;
    std::swap(order[i], order[min]);
  }
  return order;
}

TEST(PackSort, SameOrderAsTheSelectionSort) {
  EXPECT_EQ(SelectionSortOrder({"B", "B", "A"}), (std::vector<size_t>{2, 1, 0}));  // not stable
  // A fixed seed keeps the rounds repeatable. Up to 39 keys drawn from four letters, a third of
  // them with an x appended, give many ties and include the empty and one-key cases.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> keys(rng() % 40);
    for (std::string& k : keys) k = std::string(1, char('a' + rng() % 4)) + (rng() % 3 ? "" : "x");
    ASSERT_EQ(SelectionSortOrder(keys), LiteralSelectionSort(keys)) << round;
  }
}

// Each test starts on the default system with its databases open. The screen owns the backend
// after the move; screen keeps a raw pointer to it for reading what was shown and for pushing
// keys.
class PackTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDefaultSystem());
    Config().systemPath = sys.path();
    auto backend = std::make_unique<ScriptedBackend>();
    screen = backend.get();
    ScreenUseBackend(std::move(backend));
    ScreenOpen("Korvane Util", "0.92 gamma");
  }
  void TearDown() override {
    ScreenClose();
    DatabaseTest::TearDown();
  }
  uint16_t AddArea(const std::string& tag, bool deleted = false) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, tag);
    a.SetDword(area::Groups, 1);
    a.SetByte(area::Deleted, deleted);
    return AreaAppend(a);
  }
  uint16_t AddUser(const std::string& address, bool deleted = false) {
    UserRecord u = NewUserRecord(kFidoUser, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
    u.SetByte(user::Deleted, deleted);
    return UserAppend(u);
  }
  void Populate(int areas, int users, int each);
  template <typename Attack>
  void ExpectOldOrNewSetAfter(bool listsMayStay, Attack attack);
  // Collects the non-nil entries of every record along the chain from head, in chain order and
  // then slot order.
  std::vector<uint16_t> Entries(uint16_t head) {
    std::vector<uint16_t> out;
    ChainWalk walk(head);
    uint16_t nr;
    SubscriptionRecord rec;
    while (walk.Step(nr, rec))
      for (int e = 1; e <= subscr::kEntries; ++e)
        if (rec.Entry(e) != kNilRecord) out.push_back(rec.Entry(e));
    return out;
  }
  std::string Tag(uint32_t n) {
    AreaRecord a;
    AreaRead(n, a);
    return a.Text(area::FidoName);
  }
  ScriptedBackend* screen = nullptr;
};

// Areas are appended as C, GONE, A, B and come back sorted by tag as records 1 to 3. Users 1 and 3
// become 1 and 2, and every entry is renumbered to match. Percentages are cut down, so 1 of 3
// reads 33%.
TEST_F(PackTest, DeletedRecordsGoAndChainsAreRebuiltBothWays) {
  uint16_t c = AddArea("C.AREA"), gone = AddArea("GONE", true), a = AddArea("A.AREA"), b = AddArea("B.AREA");
  uint16_t u1 = AddUser("2:280/1"), dead = AddUser("2:280/2", true), u3 = AddUser("2:280/3");
  for (uint16_t area : {c, a, b}) Subscribe(u1, area);
  Subscribe(u3, b);
  Subscribe(dead, a);
  (void)gone;
  PackDatabases(false);

  ASSERT_EQ(AreaCount(), 3u);
  EXPECT_EQ(Tag(1), "A.AREA");
  EXPECT_EQ(Tag(2), "B.AREA");
  EXPECT_EQ(Tag(3), "C.AREA");
  ASSERT_EQ(UserCount(), 2u);
  UserRecord user;
  UserRead(1, user);
  EXPECT_EQ(Entries(user.Word(user::FirstSubscription)), (std::vector<uint16_t>{1, 2, 3}));
  UserRead(2, user);
  EXPECT_EQ(FtnAddrToStr(GetAddress(user.Span(), user::fido::Address)), "2:280/3");
  EXPECT_EQ(Entries(user.Word(user::FirstSubscription)), (std::vector<uint16_t>{2}));
  AreaRecord area;
  AreaRead(2, area);
  EXPECT_EQ(Entries(area.Word(area::FirstSubscription)), (std::vector<uint16_t>{1, 2}));
  AreaRead(1, area);
  EXPECT_EQ(Entries(area.Word(area::FirstSubscription)), (std::vector<uint16_t>{1}));  // the deleted user is gone

  for (const char* backup : {"AREABASE.OLD", "USERBASE.OLD", "SUBSCRIP.OLD", "LISTSERV.OLD"})
    EXPECT_TRUE(sys.Exists(backup)) << backup;
  EXPECT_FALSE(sys.Exists("PACK.$$S"));
  std::string log = LogText();
  EXPECT_NE(log.find(" Pack Databases started\r\n"), std::string::npos);
  EXPECT_NE(log.find("                 AreaBase: deleted     1 out of     4 records: 25%\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("                 UserBase: deleted     1 out of     3 records: 33%\r\n"), std::string::npos);
  EXPECT_NE(log.find("           ListServerBase: deleted     0 out of     0 records: 0%\r\n"), std::string::npos);
  EXPECT_NE(log.find(" Pack Databases finished\r\n"), std::string::npos);
  EXPECT_EQ(screen->Shown().Text(8, 7, 1), "\xFB");  // the check list was ticked
}

// With true the sort is skipped and Z stays record 1. The user's single record still lists the
// areas in number order, with slot five nil and no next record.
TEST_F(PackTest, RunsOfAreasFillWholeRecordsAndNoSortKeepsTheOrder) {
  for (const char* tag : {"Z", "Y", "X", "W", "V", "U", "T", "S", "R"}) AddArea(tag);
  uint16_t u = AddUser("2:280/1");
  for (uint16_t area : {9, 3, 4, 5}) Subscribe(u, area);
  PackDatabases(true);
  EXPECT_EQ(Tag(1), "Z");
  EXPECT_EQ(screen->Shown().Text(45, 9, 19), "Skipping on request");
  UserRecord user;
  UserRead(1, user);
  SubscriptionRecord rec;
  SubscrRead(user.Word(user::FirstSubscription), rec);
  EXPECT_EQ(rec.Next(), kNilRecord);
  std::vector<uint16_t> entries;
  for (int e = 1; e <= 5; ++e) entries.push_back(rec.Entry(e));
  EXPECT_EQ(entries, (std::vector<uint16_t>{3, 4, 5, 9, kNilRecord}));
}

// Twelve subscribers do not fit in one record, so the chain continues across linked records in
// user order.
TEST_F(PackTest, ManySubscribersSpillIntoLinkedRecords) {
  uint16_t area = AddArea("BUSY");
  std::vector<uint16_t> users;
  for (int i = 1; i <= 12; ++i) {
    users.push_back(AddUser("2:280/" + std::to_string(i)));
    Subscribe(users.back(), area);
  }
  PackDatabases(false);
  AreaRecord a;
  AreaRead(1, a);
  std::vector<uint16_t> expected(12);
  for (int i = 0; i < 12; ++i) expected[i] = uint16_t(i + 1);
  EXPECT_EQ(Entries(a.Word(area::FirstSubscription)), expected);
}

// The user's first record is made to point to itself and loses its second entry. The pack logs the
// user by address and rebuilds the chain from the areas, which still list the user, so both areas
// come back.
TEST_F(PackTest, BrokenChainIsLoggedAndRecoveredFromTheAreas) {
  uint16_t a1 = AddArea("A1"), a2 = AddArea("A2");
  uint16_t u = AddUser("2:280/7");
  Subscribe(u, a1);
  Subscribe(u, a2);
  UserRecord user;
  UserRead(u, user);
  SubscriptionRecord rec;
  uint16_t head = user.Word(user::FirstSubscription);
  SubscrRead(head, rec);
  rec.SetNext(head);  // the user's chain points to itself
  rec.SetEntry(2, kNilRecord);
  SubscrWrite(head, rec);
  PackDatabases(false);
  UserRead(1, user);
  EXPECT_EQ(Entries(user.Word(user::FirstSubscription)), (std::vector<uint16_t>{1, 2}));
  std::string log = LogText();
  EXPECT_NE(log.find(" Subscribed areas chain is broken for following user\r\n         (FIDO) 2:280/7 / \r\n"),
            std::string::npos) << log;
  EXPECT_NE(log.find(" Starting recover attempt by scanning areas\r\n"), std::string::npos);
  EXPECT_NE(log.find(" Finished recovery scan\r\n"), std::string::npos);
  EXPECT_NE(log.find(" Please check user's subscribed areas manually\r\n"), std::string::npos);
}

// Record 1 is a deleted header. Each ListInsertAfter puts the member right after the header, so
// the later insert comes first.
TEST_F(PackTest, ListsKeepHeadersWithTheirMembersInChainOrder) {
  ListRecord dropped = NewListHeader();
  dropped.SetByte(list::Deleted, 1);
  ListAppend(dropped);
  ListRecord header = NewListHeader();
  header.SetText(list::ListName, "SYSOPS");
  uint16_t h = ListAppend(header);
  ListRecord m1, m2;
  m1.SetByte(list::Kind, kFidoMember);
  m1.SetText(list::Name, "first");
  m2.SetByte(list::Kind, kFidoMember);
  m2.SetText(list::Name, "second");
  ListInsertAfter(h, header, m1);
  // Reads the header again so that the second insert starts from the header as the first insert
  // left it in the file.
  ListRead(h, header);
  ListInsertAfter(h, header, m2);  // now SYSOPS -> second -> first
  PackDatabases(false);
  // The deleted header goes, and the rest are renumbered 1 to 3 in chain order, each Next naming
  // the record that follows.
  ASSERT_EQ(ListServerCount(), 3u);
  ListRecord r;
  ListRead(1, r);
  EXPECT_EQ(r.Text(list::ListName), "SYSOPS");
  EXPECT_EQ(r.Next(), 2);
  ListRead(2, r);
  EXPECT_EQ(r.Text(list::Name), "second");
  EXPECT_EQ(r.Next(), 3);
  ListRead(3, r);
  EXPECT_EQ(r.Text(list::Name), "first");
  EXPECT_EQ(r.Next(), kNilRecord);
  EXPECT_NE(LogText().find("  ListServerBase: deleted     1 out of     4 records: 25%"), std::string::npos);
}

// Esc, or Ctrl+C of a run from the command line, stops the pack before anything is replaced.
TEST_F(PackTest, EscOrCtrlCAbortsBeforeAnythingIsReplaced) {
  // Tags are appended in descending order so that a finished sort would change the area base and
  // any replacement would show.
  for (int i = 0; i < 10; ++i) AddArea("AREA" + std::to_string(9 - i));
  std::string before = sys.Read("AREABASE.TDB");
  for (bool ctrlC : {false, true}) {
    SCOPED_TRACE(ctrlC ? "Ctrl+C" : "Esc");
    // In one round the interrupt is a SIGINT raised under the scope, in the other an Esc key
    // waiting in the backend; either way it is pending before the pack starts.
    InterruptScope interrupts;
    if (ctrlC) raise(SIGINT);
    else screen->Push({KeyPress{key::kEsc, 27}});
    PackDatabases(false);
    EXPECT_EQ(sys.Read("AREABASE.TDB"), before);
    for (const char* work : {"AREABASE.$$$", "USERBASE.$$$", "SUBSCRIP.$$$", "TMPLIST.TDB", "PACK.$$S"})
      EXPECT_FALSE(sys.Exists(work)) << work;
    EXPECT_NE(LogText().find(" Pack Databases aborted\r\n"), std::string::npos);
    EXPECT_EQ(AreaCount(), 10u);  // the databases are still open
    // Empties the log so that the first round's abort line cannot satisfy the second round's
    // check.
    cwd.Write("KORVANE.LOG", "");
  }
}

TEST_F(PackTest, SecondPackReplacesTheBackups) {
  AddArea("B");
  AddArea("A");
  PackDatabases(false);
  std::string firstNew = sys.Read("AREABASE.TDB");
  AddArea("C", true);
  PackDatabases(false);
  // The second pack's backup is its input: the first pack's output plus the deleted area C, one
  // 488-byte record. So the first backup was replaced.
  EXPECT_EQ(sys.Read("AREABASE.OLD").size(), firstNew.size() + 488);
}

// The files of the databases, for comparing whole sets.
std::vector<std::string> Set(const test::TempDir& dir) {
  std::vector<std::string> files;
  for (const char* f : {"AREABASE.TDB", "USERBASE.TDB", "SUBSCRIP.TDB", "LISTSERV.TDB"}) files.push_back(dir.Read(f));
  return files;
}

// A system of `areas` areas and `users` users with `each` subscriptions each, its databases closed.
void PackTest::Populate(int areas, int users, int each) {
  // For the counts used here, 12 and 400, i * 7919 % areas reaches each remainder once, so the
  // tags are distinct and out of order and the sort must move records. The databases are closed so
  // that each disrupted run opens them itself.
  for (int i = 0; i < areas; ++i) AddArea("AREA." + std::to_string((i * 7919) % areas));
  for (int i = 1; i <= users; ++i) {
    uint16_t u = AddUser("2:280/" + std::to_string(i));
    for (int k = 0; k < each; ++k) Subscribe(u, uint16_t(1 + (i * 13 + k * 17) % areas));
  }
  DbCloseAll();
}

// Runs the pack under attack(reset, work, whole, check), one of the disruptions of
// tests/support/child.h: the next start finds the whole old set or the whole new one (or, where
// listsMayStay, the new set with the list server database as it was: a failure to create its work
// file leaves it alone), and a rerun without the disruption finishes the job.
template <typename Attack>
void PackTest::ExpectOldOrNewSetAfter(bool listsMayStay, Attack attack) {
  // Copies every database file first, so that restore can put the old set back and drop all
  // backups, work files and the intent before each attempt.
  test::TempDir pristine;
  for (const DatabaseFile& db : kDatabaseFiles) pristine.Write(db.name, sys.Read(db.name));
  auto restore = [&] {
    for (const char* f : {"AREABASE.OLD", "USERBASE.OLD", "SUBSCRIP.OLD", "LISTSERV.OLD", "PACK.$$S",
                          "AREABASE.$$$", "USERBASE.$$$", "SUBSCRIP.$$$", "TMPLIST.TDB"})
      std::remove((sys / f).c_str());
    for (const DatabaseFile& db : kDatabaseFiles) sys.Write(db.name, pristine.Read(db.name));
  };
  // Runs in the child: a fresh scripted screen, then the pack only if the databases open, since an
  // open refuses an intent it cannot complete.
  auto pack = [&] {
    ScreenClose();
    ScreenUseBackend(std::make_unique<ScriptedBackend>());
    ScreenOpen("Korvane Util", "0.92 gamma");
    if (DbOpenAll(DbUser::Utility, sys.path())) PackDatabases(false);
  };
  const std::vector<std::string> oldSet = Set(pristine);
  std::vector<std::string> newSet;
  // Records the set left by an undisturbed run; it must differ from the old set, or the check
  // could not tell the two apart.
  auto whole = [&] {
    newSet = Set(sys);
    ASSERT_NE(oldSet, newSet);
  };
  attack(restore, pack, whole, [&](int at) {
    // Opening first completes any swap left halfway, as the next program start would, before the
    // files are compared.
    ASSERT_TRUE(DbOpenAll(DbUser::Utility, sys.path()));  // completes a swap left halfway
    DbCloseAll();
    const std::vector<std::string> now = Set(sys);
    // Index 3 of Set is LISTSERV.TDB, so listsKept is the new set with the old list server base.
    std::vector<std::string> listsKept = newSet;
    listsKept[3] = oldSet[3];
    ASSERT_TRUE(now == oldSet || now == newSet || (listsMayStay && now == listsKept)) << "disrupted at " << at;
    if (now == oldSet) {
      test::RunInChild(pack);  // a rerun without the disruption finishes the job
      ASSERT_EQ(Set(sys), newSet) << "rerun after a disruption at " << at;
    }
  });
  // Reopens the databases that Populate closed, leaving the fixture as it began.
  ASSERT_TRUE(DbOpenAll(DbUser::Utility, sys.path()));
}

// The list server base may stay old only when file calls fail; after a kill, only the whole old
// set or the whole new one is accepted.
TEST_F(PackTest, AFailureAtAnyCallLeavesTheOldOrTheNewSet) {
  Populate(12, 3, 3);
  ExpectOldOrNewSetAfter(true, [](auto... run) { test::FailEachKindAtEveryCall(run...); });
}

TEST_F(PackTest, KilledBeforeAnyFileCallLeavesTheOldOrTheNewSet) {
  Populate(12, 3, 3);
  ExpectOldOrNewSetAfter(false, [](auto... run) { test::KillAtEveryBoundary(run...); });
}

TEST_F(PackTest, KilledAtAnyMomentLeavesTheOldOrTheNewSet) {
  Populate(400, 60, 20);
  ExpectOldOrNewSetAfter(false, [](auto... run) { test::KillAtEveryMoment({5, 5}, run...); });
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A bare database fixture: each test writes the files and calls Open itself, so the interrupted
// state is in place before any open.
class InterruptedSwapTest : public test::DatabaseTest {};

TEST_F(InterruptedSwapTest, CompletedAtOpenUnlessItsOwnerStillRuns) {
  WriteAll();
  // A pack killed after moving the old area base aside and before the rest.
  sys.Write("AREABASE.OLD", sys.Read("AREABASE.TDB"));
  std::remove((sys / "AREABASE.TDB").c_str());
  // The new area base holds one 488-byte record and the new user base only a header. Each intent
  // line names the work file, the live file and the backup, and END closes the list.
  sys.Write("AREABASE.$$$", test::DbHeader(kAreaBaseFile.header) + std::string(488, '\0'));
  sys.Write("USERBASE.$$$", test::DbHeader(kUserBaseFile.header));
  sys.Write("PACK.$$S", "AREABASE.$$$\tAREABASE.TDB\tAREABASE.OLD\nUSERBASE.$$$\tUSERBASE.TDB\tUSERBASE.OLD\nEND\n");

  // While the packer holds the lock on the new area base, nobody else touches the files.
  int fd = open((sys / "AREABASE.$$$").c_str(), O_RDWR);
  // The first-byte lock held on the new area base marks a packer that still runs, so Open must
  // refuse and leave the intent in place.
  ASSERT_TRUE(LockFirstByte(fd));
  EXPECT_FALSE(Open());
  EXPECT_TRUE(sys.Exists("PACK.$$S"));
  close(fd);

  // Once the lock is released, Open carries out the whole intent: the one-record area base goes
  // live, the user base moves to USERBASE.OLD, and the intent is removed.
  ASSERT_TRUE(Open());
  EXPECT_EQ(AreaCount(), 1u);
  EXPECT_TRUE(sys.Exists("USERBASE.OLD"));
  EXPECT_FALSE(sys.Exists("PACK.$$S"));
  EXPECT_NE(LogText().find(" Completed the interrupted pack of the databases\r\n"), std::string::npos);
}

// A pack intent that names files the pack never replaces is not carried out, not even in part:
// the databases are not opened as a mixed set.
TEST_F(InterruptedSwapTest, AnUntrustedIntentKeepsTheDatabasesClosed) {
  WriteAll();
  const std::string areas = sys.Read("AREABASE.TDB");
  sys.Write("AREABASE.$$$", "planted");
  // The second line targets KRVCFG.TDB with no backup, a file the pack never replaces. Although
  // the first line is valid, nothing is renamed and the intent stays.
  sys.Write("PACK.$$S", "AREABASE.$$$\tAREABASE.TDB\tAREABASE.OLD\nAREABASE.$$$\tKRVCFG.TDB\t\nEND\n");
  EXPECT_FALSE(Open());
  EXPECT_EQ(sys.Read("AREABASE.TDB"), areas);
  EXPECT_TRUE(sys.Exists("PACK.$$S"));
  EXPECT_NE(LogText().find("Cannot complete the interrupted pack of the databases: "), std::string::npos);
}

}  // namespace
}  // namespace korv
