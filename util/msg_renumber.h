// Renumbering a *.MSG directory to 1, 2, 3 ... with its LASTREAD pointer moved along.
#pragma once
#include <string>

#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

bool MsgRenumber(const AreaRecord& area, Progress& progress);

// Completes a renumbering of the directory that was killed halfway (its intent file lists the
// renames and the new LASTREAD number). Every *.MSG operation calls it first.
void MsgCompleteRenumber(const std::string& directory);

}  // namespace korv::util
