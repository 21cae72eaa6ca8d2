/*
 * Packs the databases into work files in the system directory and then swaps them in for the live
 * files. PackDatabases first checks record counts, removes old backups and creates the work files.
 * Inside a progress window, RunSteps runs the area, user and list steps in order over one shared
 * PackState, whose slots hold the open work files. PutInPlace flushes the work files, logs what
 * was dropped and hands the rename set to SwapCommit under an intent file. Any failure before the
 * swap deletes the work files and leaves the live databases untouched.
 */
#include "util/pack.h"

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "platform/swap.h"
#include "core/failure.h"
#include "core/log.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/database_swap.h"
#include "util/pack_state.h"
#include "tdb/recfile.h"
#include "core/text.h"

namespace korv {

namespace {

// Ties each work file to the database it replaces, its backup name and the PackState slot that
// holds it open, so loops reach every slot through this table.
struct WorkFile {
  const DatabaseFile& db;
  const char* work;
  const char* backup;
  // Pointer to member: s.*slot reads or writes that slot in a given PackState.
  int PackState::*slot;
};

// The same names as the pack's intent file allows (DbPackReplacements).
const WorkFile kWorkFiles[] = {
    {kAreaBaseFile, "AREABASE.$$$", "AREABASE.OLD", &PackState::areaSlot},
    {kUserBaseFile, "USERBASE.$$$", "USERBASE.OLD", &PackState::userSlot},
    {kSubscriptionFile, "SUBSCRIP.$$$", "SUBSCRIP.OLD", &PackState::subscrSlot},
};
constexpr char kListWork[] = "TMPLIST.TDB";

// Translates the current errno as a write error, so it must run straight after the failing call,
// before anything else sets errno.
uint8_t DosCode() { return DosErrorFromErrno(errno, IoDirection::Write); }

// Opens each database by name on its own; a file that cannot be opened is skipped, not counted.
// True stops the pack before any work file exists.
bool TooLarge(const std::string& dir) {
  for (const DatabaseFile& db : kDatabaseFiles) {
    RecSlotResult r = RecOpen(dir + db.name);
    if (r.result != kRecOk) continue;
    // The record size is set first so that RecCount counts records of this file's size.
    RecSetSize(r.slot, db.recordSize);
    uint32_t count = uint32_t(RecCount(r.slot));
    RecClose(r.slot);
    if (count > kMaxRecords) {
      LogTimed(std::string("[PackDatabases] ") + db.name + " holds " + std::to_string(count) +
               " records, more than record numbers can reach; it needs repair by hand");
      return true;
    }
  }
  return false;
}

bool DeleteBackups(const std::string& dir) {
  for (const WorkFile& f : kWorkFiles) {
    // A missing backup (ENOENT) counts as removed. Any other failure is reported and stops the
    // pack.
    if (RemoveFile(dir + f.backup) || errno == ENOENT) continue;
    ReportDosError(DosCode(), "Error delete old backup copy " + dir + f.backup);
    return false;
  }
  return true;
}

// With remove true the work files are deleted (abort path); with false they are only closed, ahead
// of the swap. Zeroed slots make a second call do nothing.
void CloseWork(PackState& s, bool remove) {
  for (const WorkFile& f : kWorkFiles) {
    if (!(s.*f.slot)) continue;
    if (remove) RecDelete(s.*f.slot);
    else RecClose(s.*f.slot);
    s.*f.slot = 0;
  }
  if (s.listSlot) {
    if (remove) RecDelete(s.listSlot);
    else RecClose(s.listSlot);
    s.listSlot = 0;
  }
}

// Replace mode overwrites work files left by an earlier run. If one creation fails, the files
// already created are deleted again.
bool CreateWork(PackState& s) {
  for (const WorkFile& f : kWorkFiles) {
    RecSlotResult r = RecCreate(s.dir + f.work, f.db.header, CreateMode::Replace);
    if (r.result != kRecOk) {
      ReportDosError(uint8_t(RecLastDosError()), "Cannot create " + s.dir + f.work);
      CloseWork(s, true);
      return false;
    }
    RecSetSize(r.slot, f.db.recordSize);
    s.*f.slot = r.slot;
  }
  // The new area base is locked before it takes its name, so no program starts in between.
  RecLock(s.areaSlot);
  return true;
}

// The list server database packed into TMPLIST.TDB; without it the lists stay as they are.
bool CreateListWork(PackState& s) {
  // A failure is not reported here; RunSteps marks the list step failed and carries on.
  RecSlotResult r = RecCreate(s.dir + kListWork, kListServerFile.header, CreateMode::Replace);
  if (r.result != kRecOk) return false;
  RecSetSize(r.slot, kListServerFile.recordSize);
  s.listSlot = r.slot;
  return true;
}

// Stops at the first step that fails. A missing list work file does not stop the pack: both list
// counts become the current count, so the log shows 0 dropped, and listSlot stays 0, so PutInPlace
// leaves the list database alone.
bool RunSteps(PackState& s) {
  if (!(PackReadAreas(s) && PackRemoveDeleted(s) && PackSortAreas(s) && PackCreateAreas(s) && PackCreateUsers(s)))
    return false;
  if (CreateListWork(s)) return PackLists(s);
  s.window->Mark(PackStep::kPackLists, kMarkFailed);
  s.oldLists = s.newLists = ListServerCount();
  return true;
}

// Example: 200 old and 150 new records give 50 dropped and lround(25.0) = 25%. An old count of 0
// shows 0%.
std::string DroppedLine(const char* label, uint32_t oldCount, uint32_t newCount) {
  uint32_t dropped = oldCount - newCount;
  long percent = oldCount ? std::lround(100.0 * dropped / oldCount) : 0;
  return std::string(label) + PadLeftBlank(std::to_string(dropped), 5) + " out of " +
         PadLeftBlank(std::to_string(oldCount), 5) + " records: " + std::to_string(percent) + "%";
}

// Picks the message by the failed step. An empty source means a create failed. A source that is
// the live area base, or a target ending in .OLD, means a database was being moved aside. Anything
// else means a new file was being moved into place. errno is restored so DosCode translates the
// saved error.
void ReportSwapFailure(const PackState& s, const SwapFailure& f) {
  std::string text;
  if (f.from.empty()) text = "Cannot create " + f.to;
  else if (f.from == s.dir + "AREABASE.TDB") text = "Error renaming AREABASE.TDB to " + f.to;
  else if (f.to.size() >= 4 && f.to.substr(f.to.size() - 4) == ".OLD") text = "Error renaming " + f.from + " to " + f.to;
  else text = "Error renaming new " + f.from + " to " + f.to;
  errno = f.err;
  ReportDosError(DosCode(), text);
}

// Every new file on disk before any of them takes a database's place; false (reported) when one
// is not, and the old databases stay.
bool FlushWork(const PackState& s) {
  for (const WorkFile& f : kWorkFiles) {
    if (RecFlush(s.*f.slot)) continue;
    ReportDosError(DosCode(), "[PackDatabases] Cannot write " + s.dir + f.work + " to disk");
    return false;
  }
  // A zero list slot means no list work file exists, so there is nothing to flush.
  if (!s.listSlot || RecFlush(s.listSlot)) return true;
  ReportDosError(DosCode(), "[PackDatabases] Cannot write " + s.dir + kListWork + " to disk");
  return false;
}

// Any unreadable record refuses the whole replacement. The order matters: flush, log, swap, then
// close the work files and every database, then reopen from the same directory. A failed swap is
// fatal because files may already be renamed; the intent file lets the next start finish it.
bool PutInPlace(PackState& s) {
  if (DbReadFailures() != 0) {
    LogTimed("[PackDatabases] " + std::to_string(DbReadFailures()) + " records could not be read; nothing replaced");
    return false;
  }
  if (!FlushWork(s)) return false;
  LogTimed("Putting new databases in place");
  LogIndented(DroppedLine("        AreaBase: deleted ", s.oldAreas, uint32_t(s.order.size())));
  LogIndented(DroppedLine("        UserBase: deleted ", s.oldUsers, s.newUsers));
  LogIndented(DroppedLine("SubscriptionBase: deleted ", s.oldSubscriptions, uint32_t(RecCount(s.subscrSlot))));
  std::vector<Replacement> set;
  for (const Replacement& r : DbPackReplacements())
    if (s.listSlot || r.work != kListWork) set.push_back({s.dir + r.work, s.dir + r.target, s.dir + r.backup});
  SwapFailure failure;
  bool swapped = SwapCommit(s.dir + kPackIntentFile, set, failure);
  CloseWork(s, false);
  DbCloseAll();
  if (!swapped) {
    ReportSwapFailure(s, failure);
    FatalExit("Pack Databases stopped halfway; the next start of any Korvane tool completes it");
  }
  if (!DbOpenAll(DbUser::Utility, s.dir)) {
    LogTimed("[PackDatabases] Cannot open the new databases");
    FatalExit("Pack Databases could not open the new databases");
  }
  return true;
}

}  // namespace

// The early checks run before any window opens and return silently to the caller; their own
// messages are already logged or reported.
void PackDatabases(bool noSort) {
  LogTimed("Pack Databases started");
  PackState s;
  s.dir = WithTrailingSeparator(TrimRight(Config().systemPath));
  s.noSort = noSort;
  if (TooLarge(s.dir) || !DeleteBackups(s.dir) || !CreateWork(s)) return;
  bool done;
  {
    PackWindow window;
    s.window = &window;
    done = RunSteps(s);
    if (done) {
      // Captured before PutInPlace, because PutInPlace's CloseWork zeroes listSlot.
      bool listsPacked = s.listSlot != 0;
      done = PutInPlace(s);
      // The list step is marked done only once its file has really replaced the live one.
      if (done && listsPacked) window.Mark(PackStep::kPackLists, kMarkDone);
    }
  }
  if (!done) {
    // PutInPlace returns false only before its own CloseWork, so the work files are still open
    // here and get deleted.
    CloseWork(s, true);
    LogTimed("Pack Databases aborted");
    return;
  }
  LogIndented(DroppedLine("  ListServerBase: deleted ", s.oldLists, s.newLists));
  LogTimed("Pack Databases finished");
}

}  // namespace korv
