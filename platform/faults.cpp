/*
 * Injects faults into host file calls. Each call passes through FaultStrikes, which bumps a global
 * count checked against the kill point and a per-kind count checked against the armed nth.
 * FaultReset zeroes both the counts and the plans.
 */
#include "platform/faults.h"

#include <cerrno>
#include <csignal>

namespace korv {

namespace {

struct Plan {
  int calls = 0;
  int nth = 0;
  int err = 0;
};

Plan g_plans[static_cast<int>(FaultCall::kCount)];
bool g_skipDiskWaits = false;
int g_allCalls = 0;
int g_dieAt = 0;

}  // namespace

void FaultArm(FaultCall call, int nth, int err) {
  Plan& p = g_plans[static_cast<int>(call)];
  p.nth = nth;
  p.err = err;
}

void FaultDieAt(int nth) { g_dieAt = nth; }

void FaultReset() {
  for (Plan& p : g_plans) p = Plan{};
  g_allCalls = 0;
  g_dieAt = 0;
}

void FaultSkipDiskWaits(bool on) { g_skipDiskWaits = on; }
bool FaultDiskWaitsSkipped() { return g_skipDiskWaits; }

int FaultCalls(FaultCall call) { return g_plans[static_cast<int>(call)].calls; }
int FaultAllCalls() { return g_allCalls; }

bool FaultStrikes(FaultCall call) {
  // SIGKILL, not exit: nothing buffered may reach the disk after the chosen call.
  if (++g_allCalls == g_dieAt) std::raise(SIGKILL);
  Plan& p = g_plans[static_cast<int>(call)];
  // Calls are counted even when nothing is armed. Since the count is at least 1 after the
  // increment, nth 0 never matches.
  if (++p.calls != p.nth) return false;
  errno = p.err;
  return true;
}

}  // namespace korv
