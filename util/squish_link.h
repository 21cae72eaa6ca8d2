// Linking the reply chains of a Squish area by subject.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// True when the user aborted with Esc.
bool SquishLink(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
