/*
 * Tests the LASTREAD file through MsgReadLastRead and MsgWriteLastRead. Only the first
 * little-endian 16-bit word belongs to this program, and the rest of a longer file is kept byte
 * for byte. A missing file is created holding just that word. The empty, one-byte and three-byte
 * files are reported and never rewritten.
 */
#include "msgbase/msglastread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "tests/support/logged_test.h"

namespace korv {
namespace {

class LastReadTest : public test::LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    std::filesystem::create_directory(dir);
  }
  const std::string dir = t / "mail/";
};

TEST_F(LastReadTest, OnlyTheFirstWordIsOurs) {
  // A multi-user file: the words of the other users stay as they are.
  std::string others;
  // 99 two-byte words plus the first word make a 200-byte file, with a distinct word for each
  // other user.
  for (int i = 0; i < 99; ++i) others += {char(i), char(1)};
  t.Write("mail/LASTREAD", std::string("\x34\x12", 2) + others);
  MsgLastRead lr = MsgReadLastRead(dir);
  EXPECT_TRUE(lr.found);
  // The file's first bytes 34 12 are read low byte first as 0x1234.
  EXPECT_EQ(lr.number, 0x1234);
  ASSERT_TRUE(MsgWriteLastRead(dir, 7));
  EXPECT_EQ(t.Read("mail/LASTREAD"), std::string("\x07\x00", 2) + others);

  std::filesystem::remove(dir + "LASTREAD");
  EXPECT_FALSE(MsgReadLastRead(dir).found);
  // With no file, the write creates one of exactly two bytes: 0x0201 stored as 01 02.
  ASSERT_TRUE(MsgWriteLastRead(dir, 0x0201));
  EXPECT_EQ(t.Read("mail/LASTREAD"), "\x01\x02");
  EXPECT_EQ(Log(), "");
}

TEST_F(LastReadTest, FileOfAWrongSizeIsReportedAndKept) {
  // Empty, one-byte and three-byte files are refused by both calls and left as they were. Only the
  // three-byte case's log line, which gives the size, is checked.
  for (std::string bytes : {std::string(""), std::string("\x05"), std::string("\x05\x00\x09", 3)}) {
    t.Write("mail/LASTREAD", bytes);
    EXPECT_FALSE(MsgReadLastRead(dir).found) << bytes.size();
    EXPECT_FALSE(MsgWriteLastRead(dir, 1)) << bytes.size();
    EXPECT_EQ(t.Read("mail/LASTREAD"), bytes);
  }
  EXPECT_NE(Log().find("[MsgWriteLastRead] " + dir + "LASTREAD has a wrong size (3 bytes); left as it is"),
            std::string::npos);
}

}  // namespace
}  // namespace korv
