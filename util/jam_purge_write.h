// Writing a purged JAM base: the new .JHR, .JDT and .JDX under work names (base + ".$$H",
// ".$$T", ".$$I"), each complete and flushed, then put in place in one swap through the base's
// intent file, so that a kill at any moment leaves the old base or the purged one.
#pragma once
#include <cstdint>
#include <span>

#include "msgbase/jam_area.h"
#include "util/progress.h"
#include "util/jam_purge_plan.h"

namespace korv::util {

enum class JamPurgeResult { Purged, Failed, Aborted };

// The old base must be open and locked; it stays so and is not written. On failure or Esc before the swap the work
// files are removed and the old base is untouched; a swap stopped halfway is left to be
// completed when the base is next opened. newSize: the size of the three new files.
JamPurgeResult JamWritePurged(JamBase& old, const JamPurgePlan& plan, Progress& progress, uint64_t& newSize);

}  // namespace korv::util
