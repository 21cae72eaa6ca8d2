// Replacing files by complete work files so that a kill at any moment leaves either the whole
// old set or the whole new set. The work files are written and flushed first; then an intent
// file listing the replacements is written and flushed; then the renames are done; the intent
// file goes last. Whoever finds an intent file completes the renames it lists (roll forward).
#pragma once
#include <string>
#include <vector>

namespace korv {

struct Replacement {
  std::string work;    // the complete new file
  std::string target;  // the file it replaces
  std::string backup;  // where the old target goes; empty: the old target is dropped
};

// What failed: the intent file could not be written (from empty), or the rename from -> to.
struct SwapFailure {
  std::string from;
  std::string to;
  int err = 0;  // errno
  std::string Describe() const;
};

// Carries out the replacements; false when a step fails. After a failed rename the intent
// file stays, so that the next start completes the job.
bool SwapCommit(const std::string& intentFile, const std::vector<Replacement>& set, SwapFailure& failure);

enum class SwapRecovery { NothingToDo, Completed, Failed };
// Completes an interrupted SwapCommit: every replacement whose work file is still there.
SwapRecovery SwapRecover(const std::string& intentFile, SwapFailure& failure);

// Forces a file's data to disk (work files before they are renamed into place).
bool FlushFile(const std::string& stored);

}  // namespace korv
