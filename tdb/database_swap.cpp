/*
 * Finishes a replacement of database files that a killed program left halfway. It works from
 * intent files in the system directory: one for the pack, one for a setup load and one per
 * database for an upgrade. For each intent file it finds, SwapRecover carries out only the
 * replacements listed for it.
 */
#include "tdb/database_swap.h"

#include <unistd.h>

#include <vector>

#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/swap.h"
#include "core/log.h"
#include "tdb/config.h"
#include "tdb/database_files.h"

namespace korv {

namespace {

// Another program replacing files holds the lock on the area base, or on its work file.
bool ReplacementInProgress(const std::string& dir) {
  for (const char* name : {"AREABASE.TDB", "AREABASE.$$$"}) {
    int fd = OpenExisting(dir + name);
    if (fd < 0) continue;
    // A failed lock means another process holds the first byte. The descriptor is closed right
    // after the probe.
    bool locked = !LockFirstByte(fd);
    close(fd);
    if (locked) return true;
  }
  return false;
}

bool Complete(const std::string& intent, const std::vector<Replacement>& allowed, const std::string& what) {
  SwapFailure failure;
  switch (SwapRecover(intent, allowed, failure)) {
    case SwapRecovery::Completed: LogTimed("Completed the interrupted " + what); return true;
    case SwapRecovery::Failed:
      LogTimed("Cannot complete the interrupted " + what + ": " + failure.Describe());
      return false;
    case SwapRecovery::NothingToDo: return true;
  }
  // A value outside the three cases counts as a failure.
  return false;
}

struct Intent {
  std::string file, what;
  std::vector<Replacement> allowed;
};

}  // namespace

const std::vector<Replacement>& DbPackReplacements() {
  static const std::vector<Replacement> set = {{"AREABASE.$$$", "AREABASE.TDB", "AREABASE.OLD"},
                                               {"USERBASE.$$$", "USERBASE.TDB", "USERBASE.OLD"},
                                               {"SUBSCRIP.$$$", "SUBSCRIP.TDB", "SUBSCRIP.OLD"},
                                               {"TMPLIST.TDB", "LISTSERV.TDB", "LISTSERV.OLD"}};
  return set;
}

const std::vector<Replacement>& DbSetupReplacements() {
  static const std::vector<Replacement> set = [] {
    // The configuration comes first. The empty third name drops its old file instead of keeping
    // it.
    std::vector<Replacement> v = {{"KRVCFG.$$$", kConfigFile, ""}};
    for (const DatabaseFile& db : kDatabaseFiles) {
      const std::string name = db.name;
      // For example, AREABASE.TDB gives the work file AREABASE.$$$.
      v.push_back({name.substr(0, name.find('.')) + ".$$$", name, ""});
    }
    return v;
  }();
  return set;
}

bool DbCompleteInterruptedSwaps(const std::string& dir) {
  std::vector<Intent> intents = {{dir + kPackIntentFile, "pack of the databases", DbPackReplacements()},
                                 {dir + kSetupIntentFile, "load of the setup", DbSetupReplacements()}};
  for (const DatabaseFile& db : kDatabaseFiles) {
    const std::string name = db.name, base = name.substr(0, name.find('.'));
    // AREABASE.$$S, for example, replaces AREABASE.TDB from AREABASE.$$$ and keeps AREABASE.OLD.
    intents.push_back({dir + base + ".$$S", "upgrade of " + name, {{base + ".$$$", name, base + ".OLD"}}});
  }
  bool checked = false, ok = true;
  for (const Intent& i : intents) {
    if (!PathExists(i.file)) continue;
    // The lock is probed once, and only when some intent file exists. While the replacing program
    // still runs, everything is left to it.
    if (!checked && ReplacementInProgress(dir)) return true;
    checked = true;
    // Complete is called before the && so that every intent is tried even after an earlier one
    // failed.
    ok = Complete(i.file, i.allowed, i.what) && ok;
  }
  return ok;
}

}  // namespace korv
