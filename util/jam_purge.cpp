#include "util/jam_purge.h"

#include <algorithm>
#include <cerrno>

#include "msgbase/jam_area.h"
#include "msgbase/jam_read.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"
#include "util/jam_purge_plan.h"
#include "util/jam_purge_write.h"
#include "util/msg_purge.h"
#include "util/purge.h"

namespace korv::util {

namespace {

enum class Access { Open, Unable, Locked };

// The base opened and locked for the whole purge, and its header read under the lock.
Access OpenLocked(JamBase& b, const std::string& name, const std::string& path) {
  if (!b.Open(JamMode::Shared, name, path)) return Access::Unable;
  if (!b.Lock()) return Access::Locked;
  return b.ReadBaseHeader() ? Access::Open : Access::Unable;
}

uint64_t BaseSize(const JamBase& b) { return JamBase::Size(b.Jhr()) + JamBase::Size(b.Jdt()) + JamBase::Size(b.Jdx()); }

void ResultLine(uint64_t oldSize, uint64_t newSize, const std::string& name) {
  LogIndented("JAM    Old: " + PadLeftBlank(std::to_string(oldSize), 8) + "b New: " +
              PadLeftBlank(std::to_string(newSize), 8) + "b Saves: " +
              PadLeftBlank(std::to_string(SavedPercent(oldSize, std::min(newSize, oldSize))), 3) + "% in " + name);
}

// Reads what the plan needs; false (reported) when the base is damaged or cannot be read.
bool Load(JamBase& b, std::vector<JamIndexRecord>& index) {
  if (const std::string problem = b.HeaderProblem(); !problem.empty()) return b.ReportDamaged(problem, "not purged");
  if (b.ReadIndex(index)) return true;
  if (errno != ENOMEM) ReportDosError(DosErrorFromErrno(errno), "[JAMPurge] Error accessing index file");
  return false;
}

// The purge works from the index: a message the header walk finds but the index does not reach
// (left out for its number) would be dropped unseen, so such a base is not purged. The walk is
// needed only when the headers the index reaches leave room for others.
bool IndexReachesEveryMessage(const JamBase& b, const std::vector<JamIndexRecord>& index) {
  std::vector<uint32_t> indexed;
  indexed.reserve(index.size());
  for (const JamIndexRecord& r : index)
    if (!r.Missing()) indexed.push_back(r.headerOffset);
  if (!std::is_sorted(indexed.begin(), indexed.end())) std::sort(indexed.begin(), indexed.end());
  // The walk goes through the headers in file order, so the offsets are met in order too.
  auto next = indexed.begin();
  JamHeaderWalker walker(b);
  JamMessage m;
  while (walker.Next(m)) {
    while (next != indexed.end() && *next < m.offset) ++next;
    const bool deleted = (m.header.Dword(jamhdr::Attribute) & jamhdr::kDeleted) != 0;
    if (!deleted && (next == indexed.end() || *next != m.offset)) {
      LogTimed("[JAM] Message number " + std::to_string(m.header.Dword(jamhdr::MsgNum)) + " of " + b.AreaName() +
               " is not in its index; not purged");
      LogIndented("Please renumber " + b.AreaName());
      return false;
    }
  }
  if (!walker.Failed()) return true;
  ReportDosError(DosErrorFromErrno(errno), "[JAM] Unable to read the headers of " + b.AreaName() + "; not purged");
  return false;
}

// True when the user aborted.
bool Purge(JamBase& b, const AreaRecord& area, Progress& progress) {
  const uint64_t oldSize = BaseSize(b);
  if (JamBase::Size(b.Jdx()) == 0) {
    ResultLine(oldSize, oldSize, b.AreaName());
    return false;
  }
  std::vector<JamIndexRecord> index;
  if (!Load(b, index)) return false;
  const JamPurgeSource source{b.Jhr(), JamBase::Size(b.Jhr()), JamBase::Size(b.Jdt()), index,
                              b.Header().Dword(jambase::BaseMsgNum), b.AreaName()};
  JamPurgePlan plan;
  if (!JamPurgeScan(source, PurgeCutOff::ForAge(area.Word(area::FidoAge)), plan) ||
      (!plan.indexFillsHeaders && !IndexReachesEveryMessage(b, index)))
    return false;
  progress.AddDone(uint32_t(std::count_if(index.begin(), index.end(), [](auto& r) { return !r.Missing(); })));
  JamPurgeLimit(area.Word(area::FidoLimit), plan);
  uint64_t newSize = 0;
  switch (JamWritePurged(b, plan, progress, newSize)) {
    case JamPurgeResult::Aborted: return true;
    case JamPurgeResult::Failed: return false;
    case JamPurgeResult::Purged: break;
  }
  progress.AddPurgedBytes(oldSize > newSize ? oldSize - newSize : 0);
  ResultLine(oldSize, newSize, b.AreaName());
  return false;
}

}  // namespace

bool JamPurge(const AreaRecord& area, Progress& progress) {
  progress.AreaType("JAM       ");
  progress.Status("Purge             ");
  const std::string name = TrimRight(area.Text(area::FidoName)), path = TrimRight(area.Text(area::FidoPath));
  JamBase b;
  switch (OpenLocked(b, name, path)) {
    case Access::Unable:
      LogTimed(JamIndexMissing(path) ? "[JAM] " + name + " has no index file; run INDEX to rebuild it"
                                     : "[JAM] Unable to access " + name);
      return false;
    case Access::Locked: LogTimed("[JAM] Time-out on file lock request for " + path); return false;
    case Access::Open: break;
  }
  return Purge(b, area, progress);
}

}  // namespace korv::util
