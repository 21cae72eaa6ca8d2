// INDEX: the index files of Squish (and JAM) areas rebuilt from their data.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// *.MSG directories have no index: the area counts as done.
bool MsgIndexArea(const AreaRecord& area, Progress& progress);
bool SquishIndexArea(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
