// RENUMJAM of a JAM area: its messages numbered 1, 2, 3 ... in header order, the last-read
// pointers moved along and the index rebuilt, all as complete new files put in place together
// through the base's intent file, under the base's lock.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

bool JamRenumber(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
