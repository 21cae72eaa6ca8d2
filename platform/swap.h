// Replacing files by complete work files so that a kill at any moment leaves either the whole
// old set or the whole new set. The work files are written and flushed first; then an intent
// file listing the replacements is written and flushed; then the renames are done; the intent
// file goes last. Whoever finds an intent file completes the renames it lists (roll forward).
// An intent file names bare file names of its own directory, and only those its reader expects
// are ever renamed: a planted or damaged intent file is refused whole, never half carried out.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct Replacement {
  std::string work;    // the complete new file
  std::string target;  // the file it replaces
  std::string backup;  // where the old target goes; empty: the old target is dropped
  friend bool operator==(const Replacement&, const Replacement&) = default;
};

// What failed: the intent file could not be written (from empty), the rename from -> to, or
// (problem set) an intent file that is not to be trusted.
struct SwapFailure {
  std::string from;
  std::string to;
  int err = 0;  // errno
  std::string problem;
  std::string Describe() const;
};

// Carries out the replacements, whose files must all lie in the intent file's directory; false
// when a step fails. After a failed rename the intent file stays, so that the next start
// completes the job.
bool SwapCommit(const std::string& intentFile, const std::vector<Replacement>& set, SwapFailure& failure);

enum class SwapRecovery { NothingToDo, Completed, Failed };
// Completes an interrupted SwapCommit: every replacement whose work file is still there. Every
// line of the intent file must be one of `allowed` (bare file names); otherwise nothing is
// renamed, the intent file stays for the sysop, and the result is Failed with the problem.
SwapRecovery SwapRecover(const std::string& intentFile, const std::vector<Replacement>& allowed,
                         SwapFailure& failure);

// Forces a file's data to disk (work files before they are renamed into place).
bool FlushFile(const std::string& stored);
// Replaces one file whole: the bytes go to a work file beside it (stored + ".$$$"), flushed, then
// renamed over it, so a failure or a kill leaves the old file or the complete new one. False
// with errno set; the work file is removed then.
bool WriteFileWhole(const std::string& stored, std::string_view bytes);
// Forces the directory entries of a file's directory to disk (a file just created or renamed).
bool FlushDirectoryOf(const std::string& stored);

}  // namespace korv
