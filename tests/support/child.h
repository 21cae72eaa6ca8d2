// Running work in a child process that is killed partway: the kill tests of everything that
// rewrites files.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace korv::test
