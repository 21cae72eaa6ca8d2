// The area maintenance driver: walks the area base, picks the areas of the operation, runs the
// per-area operation of the base type and logs the start and the summary.
#pragma once
#include <cstdint>

#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// A per-area operation: returns true when the user aborted with Esc.
using AreaOperation = bool (*)(const AreaRecord& area, Progress& progress);

// The operations by base type (1 *.MSG, 2 Squish, 3 JAM); a command leaves out the types it
// does not select.
struct FormatOperations {
  AreaOperation msg = nullptr;
  AreaOperation squish = nullptr;
  AreaOperation jam = nullptr;
};

void UtilLinkAll(uint32_t groupMask);
void UtilPurgeAll(uint32_t groupMask);
void UtilIndexAll(uint32_t groupMask);
void UtilRenumberMsgAll(uint32_t groupMask);
void UtilRenumberJamAll(uint32_t groupMask);
// The integrity check; nothing is written but the log. The exit code: 0 sound, 1 damage found,
// 2 a file could not be read or the check was aborted before it found damage.
int UtilCheckAll(uint32_t groupMask);

}  // namespace korv::util
