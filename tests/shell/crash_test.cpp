// The crash report, from children that really fault.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <new>
#include <regex>

#include "platform/notice.h"
#include "shell/crash.h"
#include "core/failure.h"
#include "core/log.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

struct Outcome {
  int exitCode = -1;
  std::string out;
};

// Runs fault in a child with the crash handler installed; collects its exit code and output.
template <typename Fn>
Outcome Crash(const TempDir& t, Fn fault) {
  int pipefd[2];
  EXPECT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    InstallCrashHandler("Korvane", "0.92 gamma");
    LogSetFileName(t / "KORVANE.LOG");
    try {
      fault();
    } catch (...) {
      std::terminate();  // as an exception escaping main would (the test framework catches it here)
    }
    _exit(0);
  }
  close(pipefd[1]);
  Outcome o;
  char buf[1024];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) o.out.append(buf, size_t(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

volatile int g_zero = 0;
volatile int* volatile g_null = nullptr;

// Real faults, also in a sanitizer build (which would otherwise stop at the undefined behaviour).
__attribute__((no_sanitize("undefined", "address"))) void WriteThroughNull() { *g_null = 1; }
__attribute__((no_sanitize("undefined"))) void DivideByZero() { g_zero = 10 / g_zero; }

TEST(CrashReport, FaultsReportTheirRunTimeErrorNumber) {
  struct Case {
    const char* name;
    void (*fault)();
    int error;
    bool located;
  } cases[] = {
      {"segfault", WriteThroughNull, 216, true},
      {"division", DivideByZero, 200, true},
      {"allocation", [] { throw std::bad_alloc(); }, 203, false},
      {"write error", [] { RunTimeError(101); }, 101, false},
  };
  for (const Case& c : cases) {
    TempDir t;
    Outcome o = Crash(t, c.fault);
    EXPECT_EQ(o.exitCode, c.error) << c.name;
    std::string loc = c.located ? "[0-9A-F]{4}:[0-9A-F]{4}" : "NIL";
    std::string code = std::to_string(c.error);
    EXPECT_TRUE(std::regex_search(o.out, std::regex("Korvane 0\\.92 gamma\n\nThe program had to abort")))
        << c.name << "\n" << o.out;
    EXPECT_TRUE(std::regex_search(o.out, std::regex("Error: " + code + "@" + loc + "\n"))) << c.name << "\n" << o.out;
    EXPECT_NE(o.out.find("This error information has been written to the logfile."), std::string::npos);
    EXPECT_TRUE(std::regex_match(
        t.Read("KORVANE.LOG"),
        std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2} !CRASHED! Report this code: " + code + "@" + loc + " \\(0\\.92 gamma\\)\r\n")))
        << c.name << "\n" << t.Read("KORVANE.LOG");
  }
}

TEST(CrashReport, NormalEndPassesThroughSilently) {
  TempDir t;
  Outcome o = Crash(t, [] { LogTimed("fine"); });
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, "");
}

}  // namespace
}  // namespace korv
