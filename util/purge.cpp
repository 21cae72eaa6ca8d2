/*
 * Keeps the run's start time for age cut-offs and turns an old and a new size into a rounded saved
 * percentage.
 */
#include "util/purge.h"

#include <cmath>

namespace korv::util {

namespace {
int64_t g_now = 0;
}  // namespace

void PurgeSetNow(int64_t now) { g_now = now; }

PurgeCutOff PurgeCutOff::ForAge(uint16_t ageDays) {
  PurgeCutOff c;
  // With now at 1000000 and 10 days, the cut-off is 136000; a negative result leaves the area
  // without one.
  const int64_t cut = g_now - int64_t{ageDays} * 86400;
  if (ageDays != 0 && cut >= 0) c.at_ = cut;
  return c;
}

int64_t SavedPercent(uint64_t oldCount, uint64_t newCount) {
  if (oldCount == 0) return 0;
  return std::llround(double(oldCount - newCount) * 100.0 / double(oldCount));
}

}  // namespace korv::util
