// Running work in a child process that is killed partway: the kill tests of everything that
// rewrites files.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

namespace korv::test {

// Runs fn in a child process. With killAfterMicros >= 0 the child is killed that long after it
// started fn; otherwise it runs to its end. Returns the microseconds from fn's start to the end
// (or the kill), so a whole run gives the range to spread kill points over.
template <typename Fn>
int RunInChild(Fn fn, int killAfterMicros = -1) {
  int started[2];
  if (pipe(started) != 0) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    (void)!write(started[1], "s", 1);
    fn();
    _exit(0);
  }
  char c;
  (void)!read(started[0], &c, 1);
  auto begin = std::chrono::steady_clock::now();
  if (killAfterMicros >= 0) {
    usleep(useconds_t(killAfterMicros));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(started[0]);
  close(started[1]);
  return int(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count());
}

// Kill moments: after full * k / spreadOver microseconds for k = 0 .. count, where full is the
// time an uninterrupted run took (a count above spreadOver reaches beyond it, should the machine
// be busy).
struct KillPoints {
  int count;
  int spreadOver;
};

// The kill test of a rewrite: from the state reset() makes, work runs once whole (then whole()
// notes its result), and then once per kill point, killed at that moment; check(delay) then
// looks at what the next program finds.
template <typename Reset, typename Work, typename Whole, typename Check>
void KillAtEveryMoment(KillPoints points, Reset reset, Work work, Whole whole, Check check) {
  reset();
  const int full = RunInChild(work);
  whole();
  for (int k = 0; k <= points.count; ++k) {
    const int delay = full * k / points.spreadOver;
    reset();
    RunInChild(work, delay);
    check(delay);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace korv::test
