/*
 * Rebuilds a Squish area's index and gives the progress its record count, which is the index
 * file's size divided by the record size; it always returns false.
 */
#include "util/squish_index.h"

#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "msgbase/squish_rebuild.h"
#include "platform/hostfile.h"

namespace korv::util {

bool SquishIndex(const AreaRecord& area, Progress& progress) {
  progress.AreaType("Squish     ");
  if (!SquishRebuildIndex(area)) return false;
  progress.ThisArea(uint32_t(FileSize(SquishIndexFile(SquishBasePath(area))) / sqidx::kSize), 0);
  return false;
}

}  // namespace korv::util
