// Running work in a child process that is killed partway (before a chosen host file call, or
// after a time), or whose file calls fail one by one: the kill and fault tests of everything
// that rewrites files.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "platform/faults.h"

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

// One disruption after another: from the state reset() makes, disrupted(k) runs the work with
// disruption k, and check(k) looks at what it left. Stops at the first fatal failure.
template <typename Reset, typename Disrupted, typename Check>
void DisruptEach(int count, Reset reset, Disrupted disrupted, Check check) {
  for (int k = 0; k < count; ++k) {
    reset();
    disrupted(k);
    check(k);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The timed kill test of a rewrite, a smoke test beside KillAtEveryBoundary (only a timed kill
// can fall inside a host call): from the state reset() makes, work runs once whole (whole()
// notes its result), then once per kill point, killed at that moment; check(delay) then looks
// at what the next program finds.
template <typename Reset, typename Work, typename Whole, typename Check>
void KillAtEveryMoment(KillPoints points, Reset reset, Work work, Whole whole, Check check) {
  reset();
  const int full = RunInChild(work);
  whole();
  auto delay = [&](int k) { return full * k / points.spreadOver; };
  DisruptEach(points.count + 1, reset, [&](int k) { RunInChild(work, delay(k)); }, [&](int k) { check(delay(k)); });
}

// What count() reads from the fault seam after an undisturbed run of work (run in a child, as
// the work may end its process).
template <typename Count, typename Work>
int CountAfterWork(Count count, Work work) {
  int counted[2];
  if (pipe(counted) != 0) return 0;
  RunInChild([&] {
    FaultReset();
    work();
    const int n = count();
    (void)!write(counted[1], &n, sizeof n);
  });
  int n = 0;
  if (read(counted[0], &n, sizeof n) != sizeof n) n = 0;
  close(counted[0]);
  close(counted[1]);
  return n;
}

// The calls of a kind an undisturbed run of work makes.
template <typename Work>
int CountCalls(FaultCall call, Work work) {
  return CountAfterWork([call] { return FaultCalls(call); }, work);
}

// From the state reset() makes, work runs once whole (whole() notes its result) and count()
// tells the calls it made; then once per call n of those in a child, with arm(n) set on the
// fault seam; check(n) then looks at what that run left.
template <typename Count, typename Reset, typename Work, typename Whole, typename Arm, typename Check>
void DisruptEachCall(Count count, Reset reset, Work work, Whole whole, Arm arm, Check check) {
  reset();
  const int calls = CountAfterWork(count, work);
  whole();
  EXPECT_GT(calls, 0);
  DisruptEach(calls, reset, [&](int k) {
    RunInChild([&] {
      FaultReset();
      arm(k + 1);
      work();
    });
  }, [&](int k) { check(k + 1); });
}

// The kill test of a rewrite, deterministic: work killed just before each of its host file
// calls in turn; check(n) looks at what the next program finds after the kill before call n.
template <typename Reset, typename Work, typename Whole, typename Check>
void KillAtEveryBoundary(Reset reset, Work work, Whole whole, Check check) {
  DisruptEachCall(FaultAllCalls, reset, work, whole, FaultDieAt, [&](int n) {
    SCOPED_TRACE("killed before host call " + std::to_string(n));
    check(n);
  });
}

// The fault test of a rewrite: work with each call of a kind failing in turn (errno err);
// check(n) looks at what the failure of call n left. The work runs in a child, so a failure
// that ends the program ends only the child.
template <typename Reset, typename Work, typename Whole, typename Check>
void FailAtEveryCall(FaultCall call, int err, Reset reset, Work work, Whole whole, Check check) {
  DisruptEachCall([call] { return FaultCalls(call); }, reset, work, whole,
                  [call, err](int n) { FaultArm(call, n, err); }, check);
}

// Every kind of call the fault seam can fail, each with the errno a full, failing or locked-down
// disk gives.
inline constexpr std::pair<FaultCall, int> kEveryFault[] = {
    {FaultCall::Create, EACCES}, {FaultCall::Write, ENOSPC}, {FaultCall::Flush, EIO}, {FaultCall::Rename, EACCES},
    {FaultCall::Read, EIO}};

// Whether a text (a log) tells one of those failures, in the host's words or as a DOS error.
inline bool TellsAFault(const std::string& text) {
  for (auto [call, err] : kEveryFault)
    if (text.find(std::strerror(err)) != std::string::npos) return true;
  return text.find("(dos=") != std::string::npos || text.find("disk I/O error") != std::string::npos;
}

// FailAtEveryCall for every kind of call the work makes (at least one kind).
template <typename Reset, typename Work, typename Whole, typename Check>
void FailEachKindAtEveryCall(Reset reset, Work work, Whole whole, Check check) {
  int kinds = 0;
  for (auto [call, err] : kEveryFault) {
    reset();
    if (CountCalls(call, work) == 0) continue;
    ++kinds;
    FailAtEveryCall(call, err, reset, work, whole, [&, call = call](int n) {
      SCOPED_TRACE("call kind " + std::to_string(int(call)) + " number " + std::to_string(n) + " failed");
      check(n);
    });
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(kinds, 0);
}

}  // namespace korv::test
