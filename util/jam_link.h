// Linking the reply chains of a JAM area by the MSGID and REPLY CRCs of its headers.
#pragma once
#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// True when the user aborted with Esc.
bool JamLink(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
