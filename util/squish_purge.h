// Purging a Squish area: the base is written anew without the dropped messages, so its files
// shrink; the old files are replaced only once the new ones are complete.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

bool SquishPurge(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
