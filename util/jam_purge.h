// Purging a JAM area by age and by number: the base is written anew without the dropped
// messages in one rewrite, under the base's lock, and the new files replace the old ones only
// once they are complete.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// True when the user aborted with Esc (the base is then left as it was).
bool JamPurge(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
