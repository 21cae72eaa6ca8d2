/*
 * Rebuilds the index of one area: *.MSG does nothing, while Squish rebuilds its index and reports
 * the message count read from the new index file's size.
 */
#include "util/index_bases.h"

#include <sys/stat.h>

#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "msgbase/squish_rebuild.h"
#include "platform/hostfile.h"

namespace korv::util {

bool MsgIndexArea(const AreaRecord&, Progress&) { return false; }

bool SquishIndexArea(const AreaRecord& area, Progress& progress) {
  progress.AreaType("Squish     ");
  if (!SquishRebuildIndex(area)) return false;
  std::string host;
  bool exists = false;
  struct stat st {};
  if (LocateFile(SquishIndexFile(SquishBasePath(area)), host, exists) && exists && ::stat(host.c_str(), &st) == 0)
    progress.ThisArea(uint32_t(st.st_size / sqidx::kSize), 0);
  return false;
}

}  // namespace korv::util
