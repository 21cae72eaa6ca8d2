// Purging a *.MSG area by age (the file dates) and by number (the lowest numbers go).
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

bool MsgPurge(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
