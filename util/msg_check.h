// Checks a *.MSG directory without changing it: message files and LASTREAD.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// Never aborts: false.
bool MsgCheck(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
