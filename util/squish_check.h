// Checks a Squish base without changing it: header, message and free chains, index.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// Never aborts: false.
bool SquishCheck(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
