// Linking the reply chains of a *.MSG area by subject.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// True when the user aborted with Esc.
bool MsgLink(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
