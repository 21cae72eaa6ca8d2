// The counter line on standard error: only on a terminal that standard output is not, and cut
// to the terminal's width.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/statusline.h"

namespace korv {
namespace {

// Standard output and error pointed at other files for a while (nothing else may print then).
class Redirected {
 public:
  Redirected() : out_(dup(1)), err_(dup(2)) {}
  ~Redirected() {
    dup2(out_, 1);
    dup2(err_, 2);
    close(out_);
    close(err_);
  }
  void Point(int out, int err) {
    dup2(out, 1);
    dup2(err, 2);
  }

 private:
  int out_, err_;
};

TEST(StatusLineTest, ShownOnlyOnATerminalOfItsOwn) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int tty = open(ptsname(master), O_RDWR | O_NOCTTY);
  const int file = open("/dev/null", O_WRONLY);
  struct winsize ws {};
  ws.ws_col = 20;
  ws.ws_row = 25;
  ioctl(master, TIOCSWINSZ, &ws);
  bool pipedOut = false, sameTerminal = true, noTerminal = true;
  {
    Redirected r;
    r.Point(file, tty);
    pipedOut = StatusLineWanted();
    StatusLineShow("Purge: area 3/8 (38%)  BIG3  1200/3000 (40%)");
    StatusLineClear();
    r.Point(tty, tty);
    sameTerminal = StatusLineWanted();
    r.Point(tty, file);
    noTerminal = StatusLineWanted();
  }
  EXPECT_TRUE(pipedOut);
  EXPECT_FALSE(sameTerminal);
  EXPECT_FALSE(noTerminal);
  // The terminal may hand the bytes over in pieces.
  const std::string expected = "\rPurge: area 3/8 (38\x1B[K\r\x1B[K";
  std::string got;
  for (int tries = 0; got.size() < expected.size() && tries < 100; ++tries) {
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char bytes[256];
    const ssize_t n = read(master, bytes, sizeof bytes);
    if (n > 0) got.append(bytes, size_t(n));
  }
  EXPECT_EQ(got, expected);
  for (int fd : {tty, file, master}) close(fd);
}

}  // namespace
}  // namespace korv
