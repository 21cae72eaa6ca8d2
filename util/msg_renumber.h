// Renumbering a *.MSG directory to 1, 2, 3 ... with its LASTREAD pointer moved along.
#pragma once
#include <string>

#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

bool MsgRenumber(const AreaRecord& area, Progress& progress);

// Completes a renumbering of the directory that was killed halfway (its intent file lists the
// renames and the new LASTREAD number). Every *.MSG operation calls it first and leaves the area
// alone when it is false: an intent file that does not read whole as one is refused (logged) and
// left for the sysop.
bool MsgCompleteRenumber(const std::string& directory);

}  // namespace korv::util
