#include "platform/faults.h"

#include <cerrno>

namespace korv {

namespace {

struct Plan {
  int calls = 0;
  int nth = 0;
  int err = 0;
};

Plan g_plans[static_cast<int>(FaultCall::kCount)];
bool g_skipDiskWaits = false;

}  // namespace

void FaultArm(FaultCall call, int nth, int err) {
  Plan& p = g_plans[static_cast<int>(call)];
  p.nth = nth;
  p.err = err;
}

void FaultReset() {
  for (Plan& p : g_plans) p = Plan{};
}

void FaultSkipDiskWaits(bool on) { g_skipDiskWaits = on; }
bool FaultDiskWaitsSkipped() { return g_skipDiskWaits; }

int FaultCalls(FaultCall call) { return g_plans[static_cast<int>(call)].calls; }

bool FaultStrikes(FaultCall call) {
  Plan& p = g_plans[static_cast<int>(call)];
  if (++p.calls != p.nth) return false;
  errno = p.err;
  return true;
}

}  // namespace korv
