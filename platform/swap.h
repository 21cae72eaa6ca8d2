// Replacing files by complete work files so that a kill at any moment leaves either the whole
// old set or the whole new set. The work files are written and flushed first; then an intent
// file listing the replacements is written and flushed; then the renames are done; the intent
// file goes last. Whoever finds an intent file completes the renames it lists (roll forward).
// An intent file names bare file names of its own directory, and only those its reader expects
// are ever renamed: a planted or damaged intent file is refused whole, never half carried out.
// Its lines: "work<tab>target<tab>backup" replaces a file; "from<tab>to" moves a file to a free
// name; "NAME<tab>value" is a step of the caller's own, done after the renames (its reader tells
// it from a move by its name); "END" closes the file.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct Replacement {
  std::string work;    // the complete new file
  std::string target;  // the file it replaces
  std::string backup;  // where the old target goes; empty: the old target is dropped
  bool move = false;   // a move to a free name: an existing target is never replaced
  friend bool operator==(const Replacement&, const Replacement&) = default;
};

// A step of the caller's own, such as rewriting a pointer file: not a rename.
struct SwapStep {
  std::string name;
  std::string value;
};

// What a swap does besides its renames: steps checked and done by the caller, after the renames
// and before the intent file goes, on commit and on recovery alike.
struct SwapSteps {
  std::vector<SwapStep> steps;
  std::function<bool(const SwapStep&)> valid;  // whether a line of an intent file is such a step
  std::function<bool(const SwapStep&)> run;    // false with errno set when it fails
};

// What failed: the intent file could not be written or a step of the caller's own failed (from
// empty, to the file or the step's name), the rename from -> to, or (problem set) an intent file
// that is not to be trusted.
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
bool SwapCommit(const std::string& intentFile, const std::vector<Replacement>& set, SwapFailure& failure,
                const SwapSteps& steps = {});

enum class SwapRecovery { NothingToDo, Completed, Failed };
// Completes an interrupted SwapCommit: every replacement whose work file is still there, then
// the caller's steps. Every rename line of the intent file must pass `valid` (bare file names),
// every other line steps.valid; otherwise nothing is done, the intent file stays for the sysop,
// and the result is Failed with the problem.
SwapRecovery SwapRecover(const std::string& intentFile, const std::function<bool(const Replacement&)>& valid,
                         SwapFailure& failure, const SwapSteps& steps = {});
// The same for a swap whose every replacement is known beforehand.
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
