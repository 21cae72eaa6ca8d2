#include "runtime/fbuffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "tests/support/logged_test.h"

namespace korv {
namespace {

class FBufferTest : public test::LoggedTest {
 protected:

  // Every line the reader gives for a file of these bytes.
  std::vector<std::string> Lines(const std::string& bytes, uint32_t bufferSize = 10000, uint32_t firstRead = 0) {
    t.Write("F", bytes);
    FileBuffer fb;
    EXPECT_TRUE(FBufferOpen(fb, t / "F", bufferSize, firstRead));
    std::vector<std::string> lines;
    std::string line;
    while (FBufferReadLine(fb, line)) lines.push_back(line);
    return lines;
  }
};

TEST_F(FBufferTest, LinesEndAtCarriageReturnOrNul) {
  const std::string nul(1, '\0');
  EXPECT_EQ(Lines("ABC\r\nDEF" + nul), (std::vector<std::string>{"ABC\r", "DEF", nul}));
  // Bytes after the NUL are still handed out: the reader of a message stops at the NUL line.
  EXPECT_EQ(Lines("A\r" + nul + "B\r"), (std::vector<std::string>{"A\r", nul, "B\r"}));
  EXPECT_EQ(Lines(std::string(300, 'x')), (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x')}));
  EXPECT_EQ(Lines(""), std::vector<std::string>{});
}

TEST_F(FBufferTest, LinesAcrossBlockEndsComeWhole) {
  // A header-sized first fill, then 10000-byte blocks: no line is cut at a block end.
  std::string header(190, 'h');
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; text.size() < 25000; ++i) {
    std::string line = std::to_string(i) + std::string(180 + i % 60, 'a' + i % 26) + "\r";
    expected.push_back(line);
    text += (i ? "\n" : "") + line;
  }
  t.Write("F", header + text + std::string(1, '\0'));
  FileBuffer fb;
  ASSERT_TRUE(FBufferOpen(fb, t / "F", 10000, 190));
  std::string got(190, ' ');
  ASSERT_TRUE(FBBlockRead(fb, got.data(), 190));
  EXPECT_EQ(got, header);
  std::string line;
  for (const std::string& want : expected) {
    ASSERT_TRUE(FBufferReadLine(fb, line));
    ASSERT_EQ(line, want);
  }
  ASSERT_TRUE(FBufferReadLine(fb, line));
  EXPECT_EQ(line, std::string(1, '\0'));
  EXPECT_FALSE(FBufferReadLine(fb, line));
}

TEST_F(FBufferTest, BlockReadPastTheEndFailsInsteadOfLooping) {
  t.Write("F", std::string(150, 'x'));
  FileBuffer fb;
  // The first fill asks for more than the file holds: the end is known at once.
  ASSERT_TRUE(FBufferOpen(fb, t / "F", 10000, 190));
  char buf[200];
  EXPECT_FALSE(FBBlockRead(fb, buf, 190));

  // Small blocks: the request outlasts several refills before the file ends.
  ASSERT_TRUE(FBufferOpen(fb, t / "F", 64, 0));
  EXPECT_TRUE(FBBlockRead(fb, buf, 100));
  EXPECT_FALSE(FBBlockRead(fb, buf, 60));
  EXPECT_EQ(Log(), "");
}

TEST_F(FBufferTest, OpenFailuresAndReleasedBuffer) {
  FileBuffer fb;
  EXPECT_FALSE(FBufferOpen(fb, t / "MISSING", 100, 0));
  EXPECT_EQ(fb.dosError, 2);
  mkfifo((t / "FIFO").c_str(), 0600);  // would block a reader for ever
  EXPECT_FALSE(FBufferOpen(fb, t / "FIFO", 100, 0));
  EXPECT_EQ(fb.dosError, 5);
  EXPECT_EQ(Log(), "");  // an open failure is the caller's to report

  t.Write("F", "line\r");
  EXPECT_FALSE(FBufferOpen(fb, t / "F", 65001, 0));
  ASSERT_TRUE(FBufferOpen(fb, t / "F", 100, 0));
  FBufferRelease(fb);
  std::string line;
  EXPECT_FALSE(FBufferReadLine(fb, line));
  char c;
  EXPECT_FALSE(FBBlockRead(fb, &c, 1));
  std::string log = Log();
  EXPECT_NE(log.find("[FBufferOpen] Unable to allocate enough memory for buffer"), std::string::npos) << log;
  EXPECT_NE(log.find("[FBufferFill] Cache has been disabled; cannot read.  !!PLEASE REPORT!!"), std::string::npos);
  EXPECT_NE(log.find("[FBBlockRead] Buffer read failed"), std::string::npos);
}

TEST_F(FBufferTest, CloseNeverClosesADescriptorTwice) {
  t.Write("F", "x");
  FileBuffer fb;
  ASSERT_TRUE(FBufferOpen(fb, t / "F", 100, 0));
  FBufferClose(fb);
  int other = open((t / "F").c_str(), O_RDONLY);  // likely takes the number just freed
  FBufferClose(fb);
  EXPECT_NE(fcntl(other, F_GETFD), -1);
  close(other);
}

}  // namespace
}  // namespace korv
