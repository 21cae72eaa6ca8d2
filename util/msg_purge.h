// Purging a *.MSG area by age (the file dates) and by number (the lowest numbers go).
#pragma once
#include <cstdint>

#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// The time the purge run started, as seconds counted as if local time were UTC.
void PurgeSetNow(int64_t now);
int64_t PurgeNow();
// The cut-off of an area: messages older are dropped; none (INT64_MIN) for age 0 or when the
// cut-off would fall before 1970.
int64_t PurgeCutOff(uint16_t ageDays);
// "(old - new) * 100 / old" to the nearest whole number; 0 when old is 0.
int64_t SavedPercent(uint64_t oldCount, uint64_t newCount);

bool MsgPurge(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
