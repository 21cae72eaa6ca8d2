/*
 * Tests the scan of a message directory and the calls that act on its results. MsgScan returns
 * files whose name is a decimal number with a .MSG extension in any letter case, in number order,
 * with size and a DOS-packed modification stamp. Invalid numbers are logged, and directories and
 * FIFOs are skipped with a log line. DosPack and DosUnpack are checked at and past the edges of
 * the DOS date and time fields. MsgRename and MsgDelete take an entry from the scan and must never
 * act on any other file.
 */
#include "msgbase/msgscan.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "tests/support/logged_test.h"

namespace korv {
namespace {

class MsgScanTest : public test::LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    std::filesystem::create_directory(dir);
  }
  // Expects the scan to succeed; tests of failing scans call MsgScan directly.
  std::vector<MsgFile> Scan(const std::string& directory) {
    std::vector<MsgFile> files;
    EXPECT_TRUE(MsgScan(directory, files));
    return files;
  }
  const std::string dir = t / "mail/";
};

std::vector<std::string> Names(const std::vector<MsgFile>& files) {
  std::vector<std::string> out;
  // Formats each entry as number=name, so order, parsed number and stored spelling compare in one
  // list.
  for (const MsgFile& f : files) out.push_back(std::to_string(f.number) + "=" + f.name);
  return out;
}

TEST_F(MsgScanTest, MessageFilesAreNumbersInAnyCase) {
  // Leading zeros and any letter case are accepted. Letters, a dot inside the number, an empty
  // number, 0 and 70000 are logged as invalid. README, LASTREAD and 9.MSG.BAK are left out of the
  // result, and README is not logged.
  for (const char* name : {"12.MSG", "0012.MSG", "7.msg", "3.Msg", "ABC.MSG", "12A.MSG", "0.MSG", "70000.MSG",
                           "1.2.MSG", ".MSG", "README", "LASTREAD", "9.MSG.BAK"})
    t.Write(std::string("mail/") + name, "x");
  // A directory and a FIFO with message names are skipped, each with a "not a message file" line.
  std::filesystem::create_directory(dir + "5.MSG");
  mkfifo((dir + "6.MSG").c_str(), 0600);

  // Both 12s are kept, 0012.MSG before 12.MSG.
  EXPECT_EQ(Names(Scan(dir)), (std::vector<std::string>{"3=3.Msg", "7=7.msg", "12=0012.MSG", "12=12.MSG"}));
  std::string log = Log();
  for (const char* bad : {"ABC.MSG", "12A.MSG", "0.MSG", "70000.MSG", "1.2.MSG", ".MSG"})
    EXPECT_NE(log.find("         Ignoring invalid name " + std::string(bad) + "\r\n"), std::string::npos) << bad;
  EXPECT_NE(log.find("Ignoring 5.MSG: not a message file"), std::string::npos);
  EXPECT_NE(log.find("Ignoring 6.MSG: not a message file"), std::string::npos);
  EXPECT_EQ(log.find("README"), std::string::npos);
}

TEST_F(MsgScanTest, StoredDosPathsAndMissingDirectories) {
  t.Write("mail/4.MSG", "x");
  // With KORVANE_DRIVE_M set to the temporary directory, the stored DOS path with its upper case
  // and trailing blanks finds mail/.
  test::EnvVar drive("KORVANE_DRIVE_M", t.path());
  EXPECT_EQ(Names(Scan("M:\\MAIL   ")), std::vector<std::string>{"4=4.MSG"});  // case and blanks as stored
  // A missing directory is not an error: the scan succeeds and finds nothing.
  EXPECT_TRUE(Scan(t / "nowhere/").empty());

  std::vector<MsgFile> files;
  // Blank input and a path that names a file both fail. The log for the file shows a slash
  // appended to the path.
  EXPECT_FALSE(MsgScan("   ", files));
  EXPECT_FALSE(MsgScan(t / "mail/4.MSG", files));  // not a directory
  std::string log = Log();
  EXPECT_NE(log.find("[MsgScan] No directory given; nothing scanned"), std::string::npos);
  EXPECT_NE(log.find("[MsgScan] Unable to search " + t.path() + "mail/4.MSG/ (dos=3:Path not found)"),
            std::string::npos)
      << log;
}

TEST_F(MsgScanTest, FileDateIsTheLocalModificationTimeInDosForm) {
  t.Write("mail/1.MSG", std::string(300, 'x'));
  // 9 seconds cannot be held in two-second steps: the time field stores 9/2 = 4, which unpacks to
  // 8 seconds, one second before the file's time.
  LocalTime written{2024, 3, 5, 14, 7, 9};
  int64_t when = UnixFromLocal(written);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, (dir + "1.MSG").c_str(), times, 0);
  std::vector<MsgFile> files = Scan(dir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size, 300u);
  // Year minus 1980 from bit 9, month from bit 5 and day in the low bits: 44, 3 and 5.
  EXPECT_EQ(files[0].stamp.date, (2024 - 1980) << 9 | 3 << 5 | 5);
  EXPECT_EQ(files[0].stamp.time, 14 << 11 | 7 << 5 | 4);
  EXPECT_EQ(UnixFromLocal(DosUnpack(files[0].stamp)), when - 1);  // two-second steps
}

TEST_F(MsgScanTest, DosDatesOutsideTheirRange) {
  struct Case {
    LocalTime in;
    LocalTime packedBack;
  } cases[] = {
      {{1975, 6, 1, 0, 0, 0}, {1980, 6, 1, 0, 0, 0}},
      {{2200, 6, 1, 0, 0, 0}, {2107, 6, 1, 0, 0, 0}},
      {{2024, 12, 31, 23, 59, 59}, {2024, 12, 31, 23, 59, 58}},
  };
  // Years before 1980 pack as 1980 and years after 2107 as 2107; 59 seconds come back as 58.
  for (const Case& c : cases) {
    LocalTime back = DosUnpack(DosPack(c.in));
    EXPECT_EQ(back.year, c.packedBack.year);
    EXPECT_EQ(back.second, c.packedBack.second);
  }
  // Month 0, month 15, hour 31, minute 63 and second field 31 as another program may store them.
  LocalTime odd = DosUnpack({uint16_t(44 << 9 | 0 << 5 | 0), uint16_t(31 << 11 | 63 << 5 | 31)});
  // Month 0 and day 0 unpack to 1, hour 31 to 23, minute 63 to 59 and seconds field 31 to 58;
  // month 15 unpacks to 12.
  EXPECT_EQ(odd.month, 1);
  EXPECT_EQ(odd.day, 1);
  EXPECT_EQ(odd.hour, 23);
  EXPECT_EQ(odd.minute, 59);
  EXPECT_EQ(odd.second, 58);
  EXPECT_EQ(DosUnpack({uint16_t(44 << 9 | 15 << 5 | 1), 0}).month, 12);
}

TEST_F(MsgScanTest, DeleteAndRenameNeverTouchAnotherFile) {
  // Each file holds its own name, so any moved or overwritten content shows in the reads below.
  for (const char* name : {"0012.MSG", "5.msg", "7.MSG", "9.MSG"}) t.Write(std::string("mail/") + name, name);
  std::vector<MsgFile> files = Scan(dir);
  // In number order the entries are 5.msg, 7.MSG, 9.MSG and 0012.MSG.
  ASSERT_EQ(files.size(), 4u);

  EXPECT_EQ(MsgRename(dir, files[3], 1), 0);  // 0012.MSG becomes 1.MSG
  EXPECT_EQ(t.Read("mail/1.MSG"), "0012.MSG");
  EXPECT_NE(MsgRename(dir, files[1], 5), 0);  // 7 onto 5.msg: refused, in any letter case
  // A target that exists is refused whether it is spelled 5.msg or 9.MSG, and all three files keep
  // their content.
  EXPECT_NE(MsgRename(dir, files[1], 9), 0);
  EXPECT_EQ(t.Read("mail/5.msg"), "5.msg");
  EXPECT_EQ(t.Read("mail/9.MSG"), "9.MSG");
  EXPECT_EQ(t.Read("mail/7.MSG"), "7.MSG");

  // The first delete removes 5.msg. The second, on a file now gone, fails and logs dos=2 with the
  // name in upper case.
  EXPECT_TRUE(MsgDelete(dir, files[0], "FIDO.TEST"));
  EXPECT_FALSE(t.Exists("mail/5.msg"));
  EXPECT_FALSE(MsgDelete(dir, files[0], "FIDO.TEST"));
  EXPECT_NE(Log().find("Error deleting fido 5.MSG message from FIDO.TEST (dos=2:File not found)"), std::string::npos);
}

}  // namespace
}  // namespace korv
