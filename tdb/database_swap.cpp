#include "tdb/database_swap.h"

#include <unistd.h>

#include <vector>

#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/swap.h"
#include "core/log.h"
#include "tdb/database_files.h"

namespace korv {

namespace {

// Another program replacing files holds the lock on the area base, or on its work file.
bool ReplacementInProgress(const std::string& dir) {
  for (const char* name : {"AREABASE.TDB", "AREABASE.$$$"}) {
    int fd = OpenExisting(dir + name);
    if (fd < 0) continue;
    bool locked = !LockFirstByte(fd);
    close(fd);
    if (locked) return true;
  }
  return false;
}

void Complete(const std::string& intent, const std::string& what) {
  SwapFailure failure;
  switch (SwapRecover(intent, failure)) {
    case SwapRecovery::Completed: LogTimed("Completed the interrupted " + what); break;
    case SwapRecovery::Failed:
      LogTimed("Cannot complete the interrupted " + what + ": " + failure.Describe());
      break;
    case SwapRecovery::NothingToDo: break;
  }
}

}  // namespace

void DbCompleteInterruptedSwaps(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> intents = {{dir + kPackIntentFile, "pack of the databases"}};
  for (const DatabaseFile& db : kDatabaseFiles) {
    std::string name = db.name;
    std::string base = name.substr(0, name.find('.'));
    intents.push_back({dir + base + ".$$S", "upgrade of " + name});
  }
  bool checked = false;
  for (const auto& [intent, what] : intents) {
    if (!PathExists(intent)) continue;
    if (!checked && ReplacementInProgress(dir)) return;
    checked = true;
    Complete(intent, what);
  }
}

}  // namespace korv
