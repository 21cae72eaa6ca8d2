/*
 * Tests the database upgrade by writing old-layout files into a temporary directory, running
 * UpgradeFile over every kFiles entry and reading bytes at the new offsets. The cases cover
 * multi-version conversions, untouched files with their messages, test mode, partial records,
 * locking, a failed rename, an interrupted swap and failing file calls. Each file begins with a
 * 26-byte header, so the first record is at offset 26.
 */
#include "upgrade/upgrade.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/filelock.h"
#include "tdb/config.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "tests/upgrade/old_versions.h"

namespace korv {
namespace {

using test::OldFile;
using test::OldRecord;
using test::StdoutCapture;
using test::TempDir;
using upgrade::kFiles;

class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override { t.Enter(); }
  // Runs the upgrade of every file and returns what it printed.
  std::string Run(bool testMode = false) {
    StdoutCapture out;
    for (const upgrade::FileEntry& e : kFiles) upgrade::UpgradeFile(e, testMode);
    return out.Text();
  }
  // Both helpers reread the file on each call; TextAt takes the byte at off as the length of the
  // text after it.
  uint8_t At(const std::string& file, size_t off) { return uint8_t(t.Read(file).at(off)); }
  std::string TextAt(const std::string& file, size_t off) {
    std::string f = t.Read(file);
    return f.substr(off + 1, uint8_t(f.at(off)));
  }
  TempDir t;
};

TEST_F(UpgradeTest, AreaBaseThroughTwoVersions) {
  // Two identical 398-byte version 03 records go through 04 to 05, where records are 488 bytes;
  // checking the second one catches a wrong record size.
  OldRecord area(398);
  area.Text(63, "FIDO.TAG").Dword(185, 0x5).Word(189, 65535).Byte(191, 2);
  area.Dword(192, (1u << 0) | (1u << 9) | (1u << 19));  // AKAs 1, 10 and 20
  area.Text(199, "custom origin").Byte(261, 2).Text(262, "C:\\ECHO\\TAG").Word(342, 30).Word(344, 500);
  t.Write("AREABASE.TDB", OldFile("Korvane AreaBase 03", {area, area}));
  std::string out = Run();
  for (const char* f : {"KRVCFG", "USERBASE", "SUBSCRIP", "LISTSERV", "GRPDESCR"})
    EXPECT_NE(out.find(std::string(f) + ".TDB not found\n"), std::string::npos) << f;
  EXPECT_NE(out.find("AREABASE.TDB has been upgraded\n"), std::string::npos);

  std::string f = t.Read("AREABASE.TDB");
  ASSERT_EQ(f.size(), 26u + 2 * 488);
  EXPECT_EQ(f.substr(0, 20), "\x13Korvane AreaBase 05");
  EXPECT_EQ(f[25], '\x1A');
  const size_t r2 = 26 + 488;  // the second record, at the current offsets
  EXPECT_EQ(TextAt("AREABASE.TDB", r2 + 63), "FIDO.TAG");
  EXPECT_EQ(At("AREABASE.TDB", r2 + 191), 2);
  // AKA k is bit k-1 counted from byte 192, so AKA 20 is 0x08 in byte 194. Bytes 195 to 204 are
  // zero, and the fields after them move 9 bytes up: 199 to 208 and 262 to 271.
  EXPECT_EQ(At("AREABASE.TDB", r2 + 192), 0x01);  // AKA 1
  EXPECT_EQ(At("AREABASE.TDB", r2 + 193), 0x02);  // AKA 10
  EXPECT_EQ(At("AREABASE.TDB", r2 + 194), 0x08);  // AKA 20
  for (size_t b = 195; b < 205; ++b) EXPECT_EQ(At("AREABASE.TDB", r2 + b), 0) << b;
  EXPECT_EQ(TextAt("AREABASE.TDB", r2 + 208), "custom origin");
  EXPECT_EQ(At("AREABASE.TDB", r2 + 270), 2);
  EXPECT_EQ(TextAt("AREABASE.TDB", r2 + 271), "C:\\ECHO\\TAG");
  EXPECT_EQ(At("AREABASE.TDB", r2 + 353), 500 & 0xFF);
  for (size_t b = 398 + 9; b < 488; ++b) EXPECT_EQ(At("AREABASE.TDB", r2 + b), 0) << b;  // new in 04
  // The original is kept whole as AREABASE.OLD, and neither the work file nor the swap record is
  // left behind.
  EXPECT_EQ(t.Read("AREABASE.OLD"), OldFile("Korvane AreaBase 03", {area, area}));
  EXPECT_FALSE(t.Exists("AREABASE.$$$"));
  EXPECT_FALSE(t.Exists("AREABASE.$$S"));
}

TEST_F(UpgradeTest, ConfigurationFromVersion11) {
  OldRecord cfg(7542);
  cfg.Text(80, "Jane Sysop").Text(135, "CET");
  t.Write("KRVCFG.TDB", OldFile("Korvane Config 11", {cfg}));
  Run();
  // A 7542-byte version 11 record becomes 17997 bytes; the two texts carry over, and fields that
  // 11 lacks get the fixed values below.
  ASSERT_EQ(t.Read("KRVCFG.TDB").size(), 26u + 17997);
  ConfigRecord rec;
  std::string f = t.Read("KRVCFG.TDB");
  std::memcpy(rec.bytes.data(), f.data() + 26, rec.bytes.size());
  EXPECT_EQ(rec.Text(cfg::SysopName), "Jane Sysop");
  EXPECT_EQ(rec.Text(cfg::TimeZone), "CET");
  EXPECT_EQ(rec.Byte(cfg::AllowHeaders), 1);
  EXPECT_EQ(rec.Byte(cfg::MailGrade), 'A');
  EXPECT_EQ(rec.Byte(cfg::NewsGrade), 'Z');
  EXPECT_EQ(rec.Byte(cfg::TimeSlicing), 1);
  EXPECT_EQ(rec.Word(cfg::Reserved3), 250);
  EXPECT_EQ(rec.Byte(cfg::MinDiskFreeMb), 5);
  EXPECT_EQ(rec.Byte(cfg::LineWrap), 75);
  EXPECT_EQ(rec.Byte(cfg::Reserved4), 2);
  EXPECT_EQ(rec.Text(cfg::FidoPackCommand(6)), "RAR A");
  EXPECT_EQ(rec.Text(cfg::FidoUnpackCommand(6)), "RAR E");
  // Each forward entry's manager sits at the entry's offset plus the manager's offset inside an
  // entry; only entries 11 to 50 get a name.
  for (int k = 1; k <= 50; ++k) {
    TextField manager{cfg::AreafixForward(k) + cfg::afw::AreaManager.offset, 10};
    EXPECT_EQ(rec.Text(manager), k >= 11 ? "Areafix" : "") << k;
  }
}

TEST_F(UpgradeTest, ConfigurationFieldsMovedByVersions14And16) {
  OldRecord v14(7734);
  // Values go in at version 14 offsets and are read through current field names, so fields moved
  // since 14 are checked at their new places; 6477 and 6477+127 are two bytes of one block.
  v14.Text(227, "C:\\KORVANE\\KORVANE.LOG").Word(987 + 2, 31000).Text(1269 + 160, "LHA A /M");
  v14.Text(1749, "OP1 A").Byte(6477, 'c').Byte(6477 + 127, '*').Text(5857, "uplink");
  t.Write("KRVCFG.TDB", OldFile("Korvane Config 14", {v14}));
  Run();
  ConfigRecord rec;
  std::string f = t.Read("KRVCFG.TDB");
  std::memcpy(rec.bytes.data(), f.data() + 26, rec.bytes.size());
  EXPECT_EQ(rec.Text(cfg::LogFileName), "C:\\KORVANE\\KORVANE.LOG");
  EXPECT_EQ(rec.Word(cfg::AkaPointNet(2)), 31000);
  EXPECT_EQ(rec.Text(cfg::FidoPackCommand(2)), "LHA A /M");
  EXPECT_EQ(rec.Text(cfg::FidoPackCommand(7)), "OP1 A");
  EXPECT_EQ(rec.Byte(cfg::AsciiConversion), 'c');
  EXPECT_EQ(rec.Byte(cfg::AsciiConversion + 127), '*');
  EXPECT_EQ(rec.Text({cfg::NewsfixForward(1), 10}), "uplink");

  OldRecord v16(17661);
  // The file is rewritten as version 16, so this run converts from 16. Copy targets 1 and 15 carry
  // over, target 16 is zero with an empty name, and no text from 17300 or 17600 reaches
  // EditorRescanFile.
  v16.Text(17052, "UUCP").Byte(17037, 1).Byte(17037 + 14, 2).Text(17300, "junk").Text(17600, "x");
  t.Write("KRVCFG.TDB", OldFile("Korvane Config 16", {v16}));
  Run();
  f = t.Read("KRVCFG.TDB");
  std::memcpy(rec.bytes.data(), f.data() + 26, rec.bytes.size());
  EXPECT_EQ(rec.Text(cfg::GatewayUserName), "UUCP");
  EXPECT_EQ(rec.Byte(cfg::CopyHeaderTarget(1)), 1);
  EXPECT_EQ(rec.Byte(cfg::CopyHeaderTarget(15)), 2);
  EXPECT_EQ(rec.Byte(cfg::CopyHeaderTarget(16)), 0);
  EXPECT_EQ(rec.Text(cfg::CopyHeaderName(16)), "");
  EXPECT_EQ(rec.Text(cfg::EditorRescanFile), "");
}

TEST_F(UpgradeTest, UsersListsAndGroups) {
  OldRecord bag(518), fido(518), fidoZip(518);
  bag.Byte(1, 2).Text(418, "RETURNSYS1");
  fido.Byte(1, 0).Byte(510, 6);
  fidoZip.Byte(1, 0).Byte(510, 4);
  t.Write("USERBASE.TDB", OldFile("Korvane UserBase 04", {bag, fido, fidoZip}));
  OldRecord list(143), member(143);
  list.Byte(1, 0).Word(2, 2).Text(4, "LIST").Byte(76, 3).Byte(77, 7).Byte(78, 1).Byte(79, 1);
  list.Text(80, "area.name").Byte(141, 1).Byte(142, 1);
  member.Byte(1, 1).Word(2, 65535).Word(4, 2);  // zone 2, before members had an access byte
  t.Write("LISTSERV.TDB", OldFile("Korvane ListServer 01", {list, member}));
  OldRecord group(32);
  group.Text(0, "Group A").Byte(31, 3);
  t.Write("GRPDESCR.TDB", OldFile("Korvane GroupDescr 01", {group}));
  Run();

  // User records grow from 518 to 576 bytes: the text at 418 moves to 416, byte 427 is zero, and
  // byte 510 changes from 6 to 7 while 4 stays 4.
  const size_t u = 576;
  EXPECT_EQ(TextAt("USERBASE.TDB", 26 + 416), "RETURNSYS1");
  EXPECT_EQ(At("USERBASE.TDB", 26 + 427), 0);
  EXPECT_EQ(At("USERBASE.TDB", 26 + u + 510), 7);      // archive types from RAR on move up by one
  EXPECT_EQ(At("USERBASE.TDB", 26 + 2 * u + 510), 4);

  // List records grow from 143 to 225 bytes, so the member record starts at 26 + 225.
  const size_t l = 225;
  EXPECT_EQ(TextAt("LISTSERV.TDB", 26 + 5), "LIST");  // everything moved one byte up in 04
  EXPECT_EQ(At("LISTSERV.TDB", 26 + 4), 0);
  EXPECT_EQ(At("LISTSERV.TDB", 26 + 157), 3);         // old byte 76, by 02 at 156, by 04 at 157
  EXPECT_EQ(At("LISTSERV.TDB", 26 + 158), 7);
  EXPECT_EQ(TextAt("LISTSERV.TDB", 26 + 161), "area.name");
  EXPECT_EQ(At("LISTSERV.TDB", 26 + 77), 0);          // old byte 76 cleared, moved to 77
  EXPECT_EQ(At("LISTSERV.TDB", 26 + 224), 0);
  EXPECT_EQ(At("LISTSERV.TDB", 26 + l + 4), 0);       // members get full access
  EXPECT_EQ(At("LISTSERV.TDB", 26 + l + 5), 2);       // and their address moves one byte up

  // Group records grow from 32 to 33 bytes; the name and byte 31 keep their places and the added
  // byte is zero.
  EXPECT_EQ(t.Read("GRPDESCR.TDB").size(), 26u + 33);
  EXPECT_EQ(TextAt("GRPDESCR.TDB", 26), "Group A");
  EXPECT_EQ(At("GRPDESCR.TDB", 26 + 31), 3);
  EXPECT_EQ(At("GRPDESCR.TDB", 26 + 32), 0);
}

TEST_F(UpgradeTest, FilesLeftAlone) {
  // Each case is a file the upgrade must not write: current version, too old, another database's
  // header, a non-numeric version, a newer version and a file shorter than a header. Each one
  // prints its message and keeps its bytes.
  struct Case {
    const char* file;
    std::string content;
    const char* printed;
  } cases[] = {
      {"AREABASE.TDB", OldFile("Korvane AreaBase 05", {OldRecord(488)}), "AREABASE.TDB is up to date\n"},
      {"USERBASE.TDB", OldFile("Korvane UserBase 03", {OldRecord(400)}),
       "USERBASE.TDB is too old to upgrade (version 3 < 4)\n"},
      {"SUBSCRIP.TDB", OldFile("Korvane AreaBase 05", {}), "Header check failed for SUBSCRIP.TDB\n"},
      {"LISTSERV.TDB", OldFile("Korvane ListServer x4", {}), "Cannot determine version for LISTSERV.TDB\n"},
      {"GRPDESCR.TDB", OldFile("Korvane GroupDescr 07", {OldRecord(40)}),
       "GRPDESCR.TDB is newer than this program; left as it is\n"},
      {"KRVCFG.TDB", "short", "Header check failed for KRVCFG.TDB\n"},
  };
  for (const Case& c : cases) t.Write(c.file, c.content);
  std::string out = Run();
  for (const Case& c : cases) {
    EXPECT_NE(out.find(c.printed), std::string::npos) << c.printed;
    EXPECT_EQ(t.Read(c.file), c.content) << c.file;
  }
  EXPECT_FALSE(t.Exists("AREABASE.OLD"));
}

TEST_F(UpgradeTest, TestModeWritesWorkFilesOnly) {
  std::string old = OldFile("Korvane GroupDescr 01", {OldRecord(32)});
  t.Write("GRPDESCR.TDB", old);
  // Test mode still reports the upgrade, but the result stays in GRPDESCR.$$$ with its header at
  // version 02 while the database keeps its bytes.
  std::string out = Run(true);
  EXPECT_NE(out.find("GRPDESCR.TDB has been upgraded\n"), std::string::npos);
  EXPECT_EQ(t.Read("GRPDESCR.TDB"), old);
  EXPECT_EQ(t.Read("GRPDESCR.$$$").substr(0, 26), "\x15Korvane GroupDescr 02\x1A\x1A\x1A\x1A");
}

TEST_F(UpgradeTest, PartialTrailingRecordIgnored) {
  // Two 32-byte records are followed by 3 extra bytes; the extra bytes are reported and dropped,
  // leaving two 33-byte records.
  t.Write("GRPDESCR.TDB", OldFile("Korvane GroupDescr 01", {OldRecord(32), OldRecord(32)}, "abc"));
  std::string out = Run();
  EXPECT_NE(out.find("GRPDESCR.TDB: ignoring 3 bytes of an incomplete record at its end\n"), std::string::npos);
  EXPECT_EQ(t.Read("GRPDESCR.TDB").size(), 26u + 2 * 33);
}

TEST_F(UpgradeTest, LockedAreaBaseIsNotTouched) {
  std::string old = OldFile("Korvane AreaBase 04", {OldRecord(479)});
  t.Write("AREABASE.TDB", old);
  // The lock is held on this process's own descriptor during the run; the upgrade must report that
  // it cannot open the file and leave it as it was.
  int fd = open((t / "AREABASE.TDB").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(fd));  // a running program holds the databases
  std::string out = Run();
  EXPECT_NE(out.find("Cannot open AREABASE.TDB(error 33)"), std::string::npos);
  EXPECT_EQ(t.Read("AREABASE.TDB"), old);
  close(fd);
}

// A replacement that fails is said as a failure, never as an upgrade, and the old file stays.
TEST_F(UpgradeTest, AFailedReplacementIsNoUpgrade) {
  const std::string old = OldFile("Korvane AreaBase 04", {OldRecord(479)});
  t.Write("AREABASE.TDB", old);
  // A non-empty directory named AREABASE.OLD stops the rename to the backup. kFiles[1] is the
  // AREABASE entry, as its message shows, and the call returns false.
  std::filesystem::create_directories(t / "AREABASE.OLD/in-the-way");  // the old file cannot move aside
  StdoutCapture out;
  EXPECT_FALSE(upgrade::UpgradeFile(kFiles[1], false));
  const std::string text = out.Text();
  EXPECT_NE(text.find("Error renaming AREABASE.TDB to .OLD (error "), std::string::npos) << text;
  EXPECT_EQ(text.find("has been upgraded"), std::string::npos) << text;
  EXPECT_EQ(t.Read("AREABASE.TDB"), old);
}

TEST_F(UpgradeTest, InterruptedSwapIsCompletedAndNothingConvertedTwice) {
  // A kill after the old file became the backup and before the new one took its name.
  std::string old = OldFile("Korvane GroupDescr 01", {OldRecord(32)});
  t.Write("GRPDESCR.TDB", old);
  // Run(true) leaves the converted work file. Moving the database to .OLD and writing a swap
  // record naming work file, target and backup rebuilds the state between the two renames.
  Run(true);
  std::rename((t / "GRPDESCR.TDB").c_str(), (t / "GRPDESCR.OLD").c_str());
  t.Write("GRPDESCR.$$S", "GRPDESCR.$$$\tGRPDESCR.TDB\tGRPDESCR.OLD\nEND\n");
  // The run completes the swap from the record, then finds the file current, so nothing is
  // converted twice; the backup holds the original bytes and the record is removed.
  std::string out = Run();
  EXPECT_NE(out.find("Completed the interrupted upgrade of GRPDESCR.TDB\n"), std::string::npos);
  EXPECT_NE(out.find("GRPDESCR.TDB is up to date\n"), std::string::npos);
  EXPECT_EQ(t.Read("GRPDESCR.OLD"), old);
  EXPECT_EQ(t.Read("GRPDESCR.TDB").size(), 26u + 33);
  EXPECT_FALSE(t.Exists("GRPDESCR.$$S"));

  // A kill while the work file was written leaves the old file in place; a rerun converts it.
  t.Write("AREABASE.TDB", OldFile("Korvane AreaBase 04", {OldRecord(479)}));
  // A stale 4-byte work file beside an unchanged version 04 database is replaced by a fresh
  // conversion, giving one full 488-byte record.
  t.Write("AREABASE.$$$", "half");
  out = Run();
  EXPECT_NE(out.find("AREABASE.TDB has been upgraded\n"), std::string::npos);
  EXPECT_EQ(t.Read("AREABASE.TDB").size(), 26u + 488);
}

// Each file call failing in turn: every database is its old or its upgraded self (or its swap
// is pending for the next run), and a rerun without the fault ends as an undisturbed run.
TEST_F(UpgradeTest, AFailedFileCallLeavesOldOrUpgradedFiles) {
  OldRecord user(518), list(143), group(32);
  user.Byte(1, 0).Byte(510, 6);
  list.Byte(1, 0).Word(2, 2).Text(4, "LIST");
  group.Text(0, "Group A");
  const std::map<std::string, std::string> old = {
      {"USERBASE.TDB", OldFile("Korvane UserBase 04", {user})},
      {"LISTSERV.TDB", OldFile("Korvane ListServer 01", {list})},
      {"GRPDESCR.TDB", OldFile("Korvane GroupDescr 01", {group})},
      {"AREABASE.TDB", OldFile("Korvane AreaBase 04", {OldRecord(479)})},
  };
  // reset empties the directory, including backups, work files and swap records, and writes the
  // four old databases again.
  auto reset = [&] {
    for (const auto& e : std::filesystem::directory_iterator(t.path())) std::filesystem::remove_all(e.path());
    for (const auto& [name, bytes] : old) t.Write(name, bytes);
  };
  auto run = [&] { Run(); };
  std::map<std::string, std::string> upgraded;
  auto whole = [&] {
    for (const auto& [name, bytes] : old) upgraded[name] = t.Read(name);
  };
  test::FailEachKindAtEveryCall(reset, run, whole, [&](int) {
    for (const auto& [name, bytes] : old) {
      // A database counts as mid-swap while its swap record exists, as USERBASE.$$S does for
      // USERBASE.TDB. Otherwise it must hold its old or its upgraded bytes, and after a rerun in a
      // child every database must be upgraded.
      const std::string now = t.Read(name), intent = name.substr(0, name.size() - 3) + "$$S";
      if (!t.Exists(intent)) {
        EXPECT_TRUE(now == bytes || now == upgraded[name]) << name;
      }
    }
    test::RunInChild(run);
    for (const auto& [name, bytes] : old) ASSERT_EQ(t.Read(name), upgraded[name]) << name;
  });
}

}  // namespace
}  // namespace korv
