// Running a program of the build as a shell command in a test directory, without a terminal.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/tempdir.h"

namespace korv::test {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;  // empty unless kept apart from out
};

struct RunOptions {
  std::string locale = "C.UTF-8";
  std::string input = "</dev/null";  // a shell redirection
  bool errApart = false;             // standard error into Outcome::err instead of out
};

inline Outcome RunIn(const TempDir& dir, const std::string& command, const RunOptions& o = {}) {
  const std::string outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
  const std::string errTo = o.errApart ? "2>'" + errFile + "'" : "2>&1";
  const std::string shell =
      "cd '" + dir.path() + "' && LC_ALL=" + o.locale + " " + command + " " + o.input + " >'" + outFile + "' " + errTo;
  const int status = std::system(shell.c_str());
  Outcome r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = dir.Read("stdout.txt");
  std::remove(outFile.c_str());
  if (o.errApart) {
    r.err = dir.Read("stderr.txt");
    std::remove(errFile.c_str());
  }
  return r;
}

}  // namespace korv::test
