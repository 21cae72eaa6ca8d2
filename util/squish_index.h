// INDEX of a Squish area: its index file rebuilt from the message chain.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

bool SquishIndex(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
