/*
 * Tests DbOpenAll and the record routines of the database module against files written byte by
 * byte. Opening is checked for exact header matching, for the utility refusing and the editor
 * creating missing files, and for the group file being padded to 26 records. It also checks that a
 * second process, forked by OtherProgram, is refused the lock. Further tests pin the exact bytes
 * of new records, the blank records and notes or log lines from NIL and unreadable reads, and the
 * 65534-record limit on appends. List insertion and the bit layout of AKA and group sets are
 * covered last.
 */
#include "tdb/database.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/filelock.h"
#include "tests/tdb/database_fixture.h"

namespace korv {
namespace {

using test::Bytes;
using test::Console;
using test::DatabaseTest;
using test::DbHeader;
using test::Notes;
using test::StdoutCapture;

// Slots run from 1 to kRecSlots; a failed open must leave none of them in use.
bool AllSlotsFree() {
  for (int s = 1; s <= kRecSlots; ++s)
    if (RecInUse(s)) return false;
  return true;
}

// Builds the 33-byte group record that Open writes: a length byte of 30, the description padded
// with blanks to 30 bytes, byte 31 set to 1 and byte 32 zero. The description must be 30
// characters or fewer.
std::string GroupBytes(const std::string& description) {
  std::string b(33, '\0');
  b[0] = 30;
  std::string padded = description + std::string(30 - description.size(), ' ');
  std::memcpy(&b[1], padded.data(), 30);
  b[31] = 1;
  return b;
}

// Ten records become 26: records 11 to 25 get "<no description>" and record 26 gets "Auto created
// Areas". Files that already hold 26 or more records, such as 30, stay byte for byte as written.
TEST_F(DatabaseTest, GroupFileIsToppedUpTo26Records) {
  WriteAll();
  std::string ten;
  for (int k = 0; k < 10; ++k) ten += std::string(33, static_cast<char>('a' + k));
  WriteDb(kGroupFile, ten);
  ASSERT_TRUE(Open());
  DbCloseAll();
  std::string file = sys.Read("GRPDESCR.TDB");
  ASSERT_EQ(file.size(), 26u + 26 * 33);
  EXPECT_EQ(file.substr(26, 10 * 33), ten);
  for (int n = 11; n <= 25; ++n)
    EXPECT_EQ(file.substr(26 + (n - 1) * 33, 33), GroupBytes("<no description>")) << n;
  EXPECT_EQ(file.substr(26 + 25 * 33), GroupBytes("Auto created Areas"));

  for (int count : {26, 30}) {
    std::string records(count * 33, 'x');
    WriteDb(kGroupFile, records);
    ASSERT_TRUE(Open());
    DbCloseAll();
    EXPECT_EQ(sys.Read("GRPDESCR.TDB"), DbHeader(kGroupFile.header) + records) << count;
  }
}

// Groups C (k = 2) and Z (k = 25) are read-only, so their letters show as blanks. Record 3 is
// group C because records count from 1, and WritableGroups sees the write at once.
TEST_F(DatabaseTest, WritableGroupsFollowTheReadOnlyFlags) {
  WriteAll();
  std::string groups;
  for (int k = 0; k < kGroupCount; ++k) {
    GroupRecord g = NewGroupRecord("G");
    g.SetByte(group::ReadOnly, k == 2 || k == 25);
    groups += Bytes(g);
  }
  WriteDb(kGroupFile, groups);
  ASSERT_TRUE(Open());
  EXPECT_EQ(GroupSetText(WritableGroups()), "AB DEFGHIJKLMNOPQRSTUVWXY ");

  GroupRecord c;
  ASSERT_TRUE(GroupRead(3, c));
  c.SetByte(group::ReadOnly, 0);
  ASSERT_TRUE(GroupWrite(3, c));
  EXPECT_EQ(GroupSetText(WritableGroups()), "ABCDEFGHIJKLMNOPQRSTUVWXY ");
}

// Headers are matched exactly, so an older version, another database's header, a trailing blank or
// an empty header all fail. Each failure names the file and leaves no slot in use.
TEST_F(DatabaseTest, HeaderMismatchNamesTheFile) {
  struct Case {
    const DatabaseFile* file;
    std::string header;
  } cases[] = {
      {&kUserBaseFile, "Korvane UserBase 05"},      // older version
      {&kSubscriptionFile, "Korvane AreaBase 05"},  // another database
      {&kAreaBaseFile, "Korvane AreaBase 05 "},     // compared exactly
      {&kListServerFile, ""},
  };
  for (const Case& c : cases) {
    WriteAll();
    WriteDb(*c.file, c.header, "");
    StdoutCapture out;
    EXPECT_FALSE(Open());
    EXPECT_EQ(out.Text(), Console(std::string("\xFE Incompatible database type for ") + c.file->name + "\n"));
    EXPECT_TRUE(AllSlotsFree()) << c.file->name;
  }
  // A file too short for a header is no database either.
  WriteAll();
  // Seven bytes, shorter than the header.
  sys.Write("LISTSERV.TDB", "Korvane");
  EXPECT_FALSE(Open());
}

// The utility prints the full path, creates no file and leaves no other file open.
TEST_F(DatabaseTest, UtilityRefusesAMissingFile) {
  WriteAll();
  std::filesystem::remove(sys / "USERBASE.TDB");
  StdoutCapture out;
  EXPECT_FALSE(Open(DbUser::Utility));
  EXPECT_EQ(out.Text(), Console("\xFE Cannot open " + sys.path() + "USERBASE.TDB\n"));
  EXPECT_FALSE(sys.Exists("USERBASE.TDB"));
  EXPECT_TRUE(AllSlotsFree());
}

// In an empty directory the editor writes every file. Headers match in their first 25 bytes, the
// group file gets its 26 records, and the subscription file is 25 bytes long, which the utility
// then accepts.
TEST_F(DatabaseTest, EditorCreatesMissingFiles) {
  ASSERT_TRUE(Open(DbUser::Editor));
  EXPECT_EQ(AreaCount(), 0u);
  DbCloseAll();
  for (const DatabaseFile& db : kDatabaseFiles) {
    std::string file = sys.Read(db.name);
    EXPECT_EQ(file.substr(0, 25), DbHeader(db.header).substr(0, 25)) << db.name;
  }
  EXPECT_EQ(sys.Read("GRPDESCR.TDB").size(), 26u + 26 * 33);
  EXPECT_EQ(sys.Read("SUBSCRIP.TDB").size(), 25u);
  EXPECT_TRUE(Open(DbUser::Utility));
}

// A file missing from the system directory but present in the current one is opened there, and no
// copy appears in the system directory.
TEST_F(DatabaseTest, EditorFallsBackToTheCurrentDirectory) {
  WriteAll();
  std::filesystem::remove(sys / "LISTSERV.TDB");
  ListRecord header = NewListHeader();
  cwd.Write("LISTSERV.TDB", DbHeader(kListServerFile.header) + Bytes(header));
  ASSERT_TRUE(Open(DbUser::Editor));
  EXPECT_EQ(ListServerCount(), 1u);
  EXPECT_FALSE(sys.Exists("LISTSERV.TDB"));
}

// A directory with the file's name cannot be opened as a file; the editor fails instead of
// creating the file in either directory.
TEST_F(DatabaseTest, EditorNeverCreatesOverAFileItCannotOpen) {
  WriteAll();
  std::filesystem::remove(sys / "AREABASE.TDB");
  std::filesystem::create_directory(sys / "AREABASE.TDB");  // there, but no file to open
  StdoutCapture out;
  EXPECT_FALSE(Open(DbUser::Editor));
  EXPECT_EQ(out.Text(), Console("\xFE Cannot open " + sys.path() + "AREABASE.TDB\n"));
  EXPECT_TRUE(std::filesystem::is_directory(sys / "AREABASE.TDB"));
  EXPECT_FALSE(cwd.Exists("AREABASE.TDB"));
}

// A second program: a child forked while this process has nothing open, which runs DbOpenAll
// when told to.
class OtherProgram {
 public:
  // The child is forked here, so it inherits none of the parent's open databases. It blocks on the
  // go pipe, sends its standard output into the out pipe, and exits 0 when DbOpenAll succeeds and
  // 1 otherwise. _exit keeps the parent's exit handlers from running in the child.
  explicit OtherProgram(const std::string& dir) {
    EXPECT_EQ(pipe(go_), 0);
    EXPECT_EQ(pipe(out_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(go_[1]);
      close(out_[0]);
      char c;
      (void)!read(go_[0], &c, 1);
      dup2(out_[1], 1);
      _exit(DbOpenAll(DbUser::Utility, dir) ? 0 : 1);
    }
    close(go_[0]);
    // Closing the parent's copy of the out write end lets the read loop in Run see end of file
    // once the child exits.
    close(out_[1]);
  }
  ~OtherProgram() { Finish(); }

  // Lets it open the databases; its exit status (0 opened) and what it printed.
  std::pair<int, std::string> Run() {
    EXPECT_EQ(write(go_[1], "x", 1), 1);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out_[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return {Finish(), text};
  }

 private:
  // Closes both pipe ends before waitpid, so a child still blocked on read gets end of file
  // instead of waiting forever. Returns the exit code, or -1 if the child did not exit normally or
  // was already reaped.
  int Finish() {
    if (pid_ <= 0) return -1;
    close(go_[1]);
    close(out_[0]);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Zero marks the child as reaped, so the destructor's call after Run returns -1 at once.
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int go_[2];
  int out_[2];
  pid_t pid_ = 0;
};

// The child is forked before this process opens anything, then tries to open while the locks are
// held. It fails on AREABASE.TDB with the text shown, and a new child succeeds after DbCloseAll.
TEST_F(DatabaseTest, SecondProgramIsRefusedWhileTheDatabasesAreOpen) {
  WriteAll();
  OtherProgram second(sys.path());
  ASSERT_TRUE(Open());
  auto [status, text] = second.Run();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text, Console("\r\xFE Cannot lock AREABASE.TDB\n\xFE " + (sys / "AREABASE.TDB") +
                          " is held by another program (the editor, or a maintenance run); repeat the run when it has "
                          "finished\n"));

  RecSlotResult probe = RecOpen(sys / "AREABASE.TDB");  // the refusal left the lock alone
  EXPECT_FALSE(RecLock(probe.slot));
  RecClose(probe.slot);

  DbCloseAll();
  EXPECT_EQ(OtherProgram(sys.path()).Run().first, 0);
}

// DbOpenAll must still open the files when the path has three trailing blanks and no separator.
TEST_F(DatabaseTest, SystemPathLosesTrailingBlanks) {
  WriteAll();
  std::string dir = sys.path().substr(0, sys.path().size() - 1);  // no separator either
  EXPECT_TRUE(DbOpenAll(DbUser::Utility, dir + "   "));
}

// The new-record values written out from the offsets tables by hand.
TEST(DatabaseRecords, NewRecordsByteExact) {
  ConfigRecord config;
  config.SetText(cfg::AutoCreatePath, "C:\\ECHO\\");
  config.SetWord(cfg::DefaultKeepDays, 30);
  config.SetWord(cfg::DefaultKeepNumber, 500);
  config.SetLong(cfg::FidoDefaultGroups, 0x5);
  config.SetLong(cfg::UucpDefaultGroups, 0x02000001);
  config.SetByte(cfg::DefaultArchiver, 4);

  std::array<uint8_t, 488> a{};
  a[189] = a[190] = 0xFF;
  a[191] = 1;
  a[192] = 0x01;
  a[206] = 1;
  a[207] = 1;
  a[271] = 8;
  std::memcpy(&a[272], "C:\\ECHO\\", 8);
  a[351] = 30;
  a[353] = 500 & 0xFF;
  a[354] = 500 >> 8;
  EXPECT_EQ(NewAreaRecord(config).bytes, a);

  std::array<uint8_t, 576> fido{};
  fido[63] = 0x05;
  fido[96] = fido[97] = 0xFF;
  fido[510] = 4;
  EXPECT_EQ(NewUserRecord(kFidoUser, config).bytes, fido);

  std::array<uint8_t, 576> uucp{};
  uucp[1] = 1;
  uucp[63] = 0x01;
  uucp[66] = 0x02;
  uucp[96] = uucp[97] = 0xFF;
  uucp[416] = 1;
  uucp[417] = 1;
  EXPECT_EQ(NewUserRecord(kUucpUser, config).bytes, uucp);

  // An SMTP interface record differs from a UUCP one only in byte 1 and in bytes 416 and 417 being
  // zero.
  std::array<uint8_t, 576> smtp = uucp;
  smtp[1] = 3;
  smtp[416] = smtp[417] = 0;
  EXPECT_EQ(NewUserRecord(kSmtpInterface, config).bytes, smtp);

  std::array<uint8_t, 225> list{};
  list[2] = list[3] = 0xFF;
  list[157] = 1;
  list[160] = 1;
  EXPECT_EQ(NewListHeader().bytes, list);
}

// Records are raw byte arrays: only the four bytes of the text and the two bytes of the word
// change, and every other 0xEE survives the read and the write.
TEST_F(DatabaseTest, RecordsKeepBytesNoFieldNames) {
  WriteAll();
  WriteDb(kUserBaseFile, std::string(576, '\xEE'));
  ASSERT_TRUE(Open());
  UserRecord u;
  ASSERT_TRUE(UserRead(1, u));
  u.SetText(user::UucpName, "abc");
  u.SetWord(user::FirstSubscription, 7);
  ASSERT_TRUE(UserWrite(1, u));
  DbCloseAll();
  std::string expected(576, '\xEE');
  // "abc" is stored as length byte 3 plus three characters at 98, and 7 as a little-endian word at
  // 96.
  expected.replace(98, 4, "\x03" "abc");
  expected.replace(96, 2, std::string("\x07\x00", 2));
  EXPECT_EQ(sys.Read("USERBASE.TDB").substr(26), expected);
}

// NIL reads return false and a blank record without any seek. Of the three reads, only ListRead
// notifies the editor; under the utility the same text becomes a log line tagged with the routine,
// not a note.
TEST_F(DatabaseTest, NilReadsGiveBlankRecordsWithoutTouchingTheFiles) {
  WriteAll();
  WriteDb(kAreaBaseFile, std::string(488, '\x01'));
  ASSERT_TRUE(Open(DbUser::Editor));
  uint32_t seeks = RecSeekCount();

  AreaRecord a;
  // The 0x55 fill shows that the blank record overwrites whatever the caller passed in.
  a.bytes.fill(0x55);
  EXPECT_FALSE(AreaRead(kNilRecord, a));
  EXPECT_EQ(a.Byte(area::Deleted), 1);
  EXPECT_EQ(a.Word(area::FirstSubscription), kNilRecord);
  EXPECT_EQ(a.Text(area::FidoName), "");
  EXPECT_EQ(a.Text(area::UsenetName), "");

  UserRecord u;
  EXPECT_FALSE(UserRead(kNilRecord, u));
  EXPECT_EQ(u.Byte(user::Deleted), 1);
  EXPECT_EQ(u.Word(user::FirstSubscription), kNilRecord);

  ListRecord l;
  l.SetNext(4);
  EXPECT_FALSE(ListRead(kNilRecord, l));
  EXPECT_EQ(l.Next(), kNilRecord);
  EXPECT_EQ(Notes(), std::vector<std::string>{"Attempt to read NILRecordNr record!"});
  EXPECT_EQ(RecSeekCount(), seeks);

  DbCloseAll();
  ASSERT_TRUE(Open(DbUser::Utility));
  ListRead(kNilRecord, l);
  EXPECT_NE(LogText().find(" [ListRead] Attempt to read NILRecordNr record!\r\n"), std::string::npos);
  EXPECT_EQ(Notes().size(), 1u);
}

using DatabaseDeathTest = DatabaseTest;

// Area record 2 holds only seven bytes of a 488-byte record, and list record 2 does not exist.
// Each of these reads, and reading area 0, ends the process with exit code 2.
TEST_F(DatabaseDeathTest, UnreadableAreaOrListRecordEndsTheProgram) {
  WriteAll();
  WriteDb(kAreaBaseFile, std::string(488, '\0') + "partial");
  WriteDb(kListServerFile, Bytes(NewListHeader()));
  ASSERT_TRUE(Open());
  AreaRecord a;
  ListRecord l;
  // The fatal text goes to standard output; the death test reads standard error.
  EXPECT_EXIT((dup2(2, 1), AreaRead(2, a)), ::testing::ExitedWithCode(2),
              "\a\a\aFatal: Area Database Integrity error, run Pack Databases in KrvUtil");
  EXPECT_EXIT((dup2(2, 1), AreaRead(0, a)), ::testing::ExitedWithCode(2), "Fatal: Area Database");
  EXPECT_EXIT((dup2(2, 1), ListRead(2, l)), ::testing::ExitedWithCode(2),
              "\a\a\aFatal: List Server Database Integrity error!");
}

// User and subscription reads past the end return false with a blank record and a note naming the
// record and the file. A write to record 5 of an empty user file fails the same way.
TEST_F(DatabaseTest, OtherUnreadableRecordsAreReportedWithFileAndNumber) {
  WriteAll();
  ASSERT_TRUE(Open(DbUser::Editor));
  UserRecord u;
  EXPECT_FALSE(UserRead(3, u));
  EXPECT_EQ(u.Byte(user::Deleted), 1);
  EXPECT_EQ(u.Word(user::FirstSubscription), kNilRecord);
  SubscriptionRecord s;
  EXPECT_FALSE(SubscrRead(9, s));
  EXPECT_EQ(s.Next(), kNilRecord);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"Cannot read record 3 of USERBASE.TDB",
                                               "Cannot read record 9 of SUBSCRIP.TDB"}));
  EXPECT_FALSE(UserWrite(5, u));  // no gap before the new record
  EXPECT_EQ(Notes().back(), "Cannot write record 5 of USERBASE.TDB");
}

// A database of `count` records, made by setting the file's size.
void SizeDb(const test::TempDir& dir, const DatabaseFile& db, uint32_t count) {
  // resize_file pads with zero bytes, so a large database appears without writing each record. The
  // count is widened to 64 bits before the multiplication.
  std::filesystem::resize_file(dir / db.name, 26 + uint64_t{count} * db.recordSize);
}

// With 65533 areas, one append still fits and returns 65534; after that, appends return NIL and no
// file changes size. On an empty chain ChainAdd needs a new subscription record, which the full
// file refuses, so it fails and the head stays NIL. The editor gets the same text as a note, while
// appends to other files still work.
TEST_F(DatabaseTest, AppendsStopAt65534Records) {
  WriteAll();
  SizeDb(sys, kAreaBaseFile, kMaxRecords - 1);
  SizeDb(sys, kSubscriptionFile, kMaxRecords);
  ASSERT_TRUE(Open(DbUser::Utility));
  EXPECT_EQ(AreaAppend(AreaRecord{}), kMaxRecords);  // the last number that is no NIL
  const auto areaSize = std::filesystem::file_size(sys / "AREABASE.TDB");
  const auto subscrSize = std::filesystem::file_size(sys / "SUBSCRIP.TDB");

  EXPECT_EQ(AreaAppend(AreaRecord{}), kNilRecord);
  EXPECT_FALSE(AreaWrite(kNilRecord, AreaRecord{}));
  EXPECT_TRUE(AreaWrite(kMaxRecords, AreaRecord{}));  // replacing stays allowed
  EXPECT_EQ(SubscrAppend(SubscriptionRecord{}), kNilRecord);
  UserRecord u;
  u.SetWord(user::FirstSubscription, kNilRecord);
  EXPECT_EQ(ChainAdd(u, 1), ChainResult::Failed);
  EXPECT_EQ(u.Word(user::FirstSubscription), kNilRecord);

  EXPECT_EQ(std::filesystem::file_size(sys / "AREABASE.TDB"), areaSize);
  EXPECT_EQ(std::filesystem::file_size(sys / "SUBSCRIP.TDB"), subscrSize);
  EXPECT_NE(LogText().find(" [AreaAppend] Database full! AREABASE.TDB holds 65534 records\r\n"),
            std::string::npos);

  DbCloseAll();
  ASSERT_TRUE(Open(DbUser::Editor));
  EXPECT_EQ(ListAppend(NewListHeader()), 1);
  EXPECT_EQ(UserAppend(UserRecord{}), 1);
  EXPECT_EQ(AreaAppend(AreaRecord{}), kNilRecord);
  EXPECT_EQ(Notes(), std::vector<std::string>{"Database full! AREABASE.TDB holds 65534 records"});
}

// Each insert goes directly after record 1, so the later one comes first: 1, 3, 2. head is updated
// in memory, and a NIL position inserts nothing.
TEST_F(DatabaseTest, ListInsertAfterLinksTheNewRecord) {
  WriteAll();
  WriteDb(kListServerFile, Bytes(NewListHeader()));
  ASSERT_TRUE(Open());
  ListRecord head, first, second;
  ASSERT_TRUE(ListRead(1, head));
  first.SetByte(list::Kind, kFidoMember);
  second.SetByte(list::Kind, kUucpMember);
  EXPECT_EQ(ListInsertAfter(1, head, first), 2);
  EXPECT_EQ(ListInsertAfter(1, head, second), 3);
  EXPECT_EQ(ListInsertAfter(kNilRecord, head, second), kNilRecord);

  ListRecord r;
  std::vector<uint16_t> chain;
  // Stopping at five entries keeps a looping chain from hanging the test.
  for (uint16_t n = 1; n != kNilRecord && chain.size() < 5; n = r.Next()) {
    ASSERT_TRUE(ListRead(n, r));
    chain.push_back(n);
  }
  EXPECT_EQ(chain, (std::vector<uint16_t>{1, 3, 2}));
  EXPECT_EQ(head.Next(), 3);
  EXPECT_EQ(ListServerCount(), 3u);
}

// AKA n sits in byte (n-1)/8 at bit (n-1)%8, so 100 gives byte 12, bit 3, value 0x08. Numbers
// outside 1 to 100 are ignored by both add and test.
TEST(DatabaseSets, AkaBitsAtTheirBytes) {
  struct Case {
    int aka;
    size_t byte;
    uint8_t bit;
  } cases[] = {{1, 0, 0x01}, {8, 0, 0x80}, {9, 1, 0x01}, {100, 12, 0x08}};
  for (const Case& c : cases) {
    AkaSet set{};
    AkaSetAdd(set, c.aka);
    AkaSet expected{};
    expected[c.byte] = c.bit;
    EXPECT_EQ(set, expected) << c.aka;
    EXPECT_TRUE(AkaSetTest(set, c.aka));
    AkaSetRemove(set, c.aka);
    EXPECT_EQ(set, AkaSet{});
  }
  AkaSet set;
  set.fill(0xFF);
  // AkaSetOnly leaves only the bit of the given AKA set.
  AkaSetOnly(set, 9);
  AkaSet only{};
  only[1] = 0x01;
  EXPECT_EQ(set, only);
  for (int bad : {0, 101, 104, -1}) {
    AkaSetAdd(set, bad);
    EXPECT_FALSE(AkaSetTest(set, bad));
  }
  EXPECT_EQ(set, only);
}

// Letters A to Z map to bits 0 to 25, so A, C and Z give 0x02000005, while 'a', '[' and '@' are
// ignored. GroupSetText puts each letter at its own position, or a blank, and ignores bits above
// 25.
TEST(DatabaseSets, Groups) {
  GroupSet set = 0;
  for (char g : {'A', 'C', 'Z', 'a', '[', '@'}) GroupSetAdd(set, g);
  EXPECT_EQ(set, 0x02000005u);
  EXPECT_EQ(GroupSetText(set), "A C" + std::string(22, ' ') + "Z");
  GroupSetRemove(set, 'C');
  EXPECT_FALSE(GroupSetTest(set, 'C'));
  EXPECT_TRUE(GroupSetTest(set, 'Z'));
  EXPECT_EQ(GroupSetText(0xFFFFFFFF), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(GroupSetText(0), std::string(26, ' '));
}

}  // namespace
}  // namespace korv
