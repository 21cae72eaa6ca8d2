/*
 * Writes the status line to standard error, starting with a carriage return and ending with the
 * erase-to-end-of-line escape, so each call overwrites the previous text.
 */
#include "platform/statusline.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace korv {

namespace {

bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino &&
         sa.st_rdev == sb.st_rdev;
}

size_t Width() {
  struct winsize ws {};
  // The text is kept one column short of the terminal width, and 79 is used when the width cannot
  // be read.
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 ? ws.ws_col - 1 : 79;
}

void Put(const std::string& s) { (void)!write(STDERR_FILENO, s.data(), s.size()); }

}  // namespace

bool StatusLineWanted() {
  // Standard output going to a different terminal than standard error still allows the line. Only
  // the same terminal on both suppresses it.
  return isatty(STDERR_FILENO) && !(isatty(STDOUT_FILENO) && SameFile(STDOUT_FILENO, STDERR_FILENO));
}

void StatusLineShow(std::string_view text) { Put("\r" + std::string(text.substr(0, Width())) + "\x1B[K"); }

void StatusLineClear() { Put("\r\x1B[K"); }

}  // namespace korv
