// Checks a JAM base without changing it: headers, texts, index, last-read file.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// Never aborts: false.
bool JamCheck(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
