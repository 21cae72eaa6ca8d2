/*
 * Purges a *.MSG area in two passes after completing any interrupted renumbering. The first pass
 * deletes each file whose date the age cut-off drops and keeps the rest; when a limit is set and
 * more files are kept than it allows, the kept files are sorted by number and the lowest deleted
 * until the limit remains. The old and new counts and the saving are logged.
 */
#include "util/msg_purge.h"

#include <algorithm>

#include "msgbase/msgscan.h"
#include "platform/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "util/msg_renumber.h"
#include "util/purge.h"

namespace korv::util {

bool MsgPurge(const AreaRecord& area, Progress& progress) {
  progress.AreaType("Fido *.MSG ");
  progress.Status("Scanning   ");
  const std::string dir = MsgDirectory(area.Text(area::FidoPath));
  const std::string name = TrimRight(area.Text(area::FidoName));
  if (!MsgCompleteRenumber(dir)) return false;
  std::vector<MsgFile> files;
  if (!MsgScan(dir, files)) return false;
  const PurgeCutOff cutOff = PurgeCutOff::ForAge(area.Word(area::FidoAge));
  const uint16_t limit = area.Word(area::FidoLimit);
  std::vector<const MsgFile*> kept;
  uint32_t scanned = 0, deleted = 0;
  for (const MsgFile& f : files) {
    ++scanned;
    progress.AddItem();
    // Esc returns true; files deleted so far stay deleted and nothing is logged.
    if (progress.EscPressed()) return true;
    if (cutOff.Drops(SecondsAsIfUtc(DosUnpack(f.stamp)))) {
      // A file whose delete fails is neither counted as deleted nor kept, so it does not count
      // toward the limit.
      if (MsgDelete(dir, f, name)) {
        progress.AddPurgedBytes(f.size);
        ++deleted;
      }
      continue;
    }
    kept.push_back(&f);
  }
  // A limit of 0 means no limit.
  if (limit != 0 && kept.size() > limit) {
    progress.Status("Sorting    ");
    std::stable_sort(kept.begin(), kept.end(), [](const MsgFile* a, const MsgFile* b) { return a->number < b->number; });
    progress.Status("Purging    ");
    // With limit 100 and 130 kept, i runs 0 to 29 and the 30 lowest numbers go.
    for (size_t i = 0; i + limit < kept.size(); ++i) {
      // A failed delete here ends the area without the log line.
      if (!MsgDelete(dir, *kept[i], name)) return false;
      progress.AddPurgedBytes(kept[i]->size);
      ++deleted;
      progress.AddDone();
    }
  }
  LogIndented("*.MSG  Old:" + PadLeftBlank(std::to_string(scanned), 5) + " msgs New:" +
              PadLeftBlank(std::to_string(scanned - deleted), 5) + " msgs Saves: " +
              PadLeftBlank(std::to_string(SavedPercent(scanned, scanned - deleted)), 3) + "% in " + name);
  return false;
}

}  // namespace korv::util
