/*
 * Commits a set of renames so that an interrupted run can finish them later. SwapCommit first
 * writes an intent file listing each replacement and named step, closed by an end mark, and
 * flushes it and its directory. CompleteAll then carries out each entry and removes the intent.
 * SwapRecover rereads an intent left behind, checks every line against what the caller allows, and
 * runs the whole list again; Complete skips a replacement whose work file is already gone.
 * WriteFileWhole applies the same write-then-rename pattern to a single file.
 */
#include "platform/swap.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/faults.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"

namespace korv {

namespace {

constexpr char kEndMark[] = "END\n";


bool Fail(SwapFailure& f, const std::string& from, const std::string& to) {
  // errno is captured at the failure, and problem stays empty so Describe reports the rename.
  f = {from, to, errno, {}};
  return false;
}

// One replacement, from whatever point an earlier attempt reached.
bool Complete(const Replacement& r, SwapFailure& failure) {
  // A missing work file means an earlier attempt already renamed it.
  if (!PathExists(r.work)) return true;  // done before
  if (r.move) {
    // A target already there is never replaced: an attempt killed between link and unlink left
    // both names, or the name was taken since.
    if (PathExists(r.target) || RenameNoReplace(r.work, r.target)) return true;
    return Fail(failure, r.work, r.target);
  }
  // The old target moves to the backup name before the work file takes its place.
  if (!r.backup.empty() && PathExists(r.target) && !RenameReplace(r.target, r.backup))
    return Fail(failure, r.target, r.backup);
  if (!RenameReplace(r.work, r.target)) return Fail(failure, r.work, r.target);
  return true;
}

// An intent over 1 MiB is treated as unreadable.
constexpr size_t kMaxIntentSize = 1 << 20;

// The directory part of a stored path, separator included; empty for a bare name.
std::string DirectoryPart(const std::string& stored) {
  const size_t sep = stored.find_last_of("/\\");
  return sep == std::string::npos ? std::string() : stored.substr(0, sep + 1);
}

// Tabs and newlines are refused because they separate the fields and lines of the intent.
bool IsBareName(const std::string& name) { return name.find_first_of("/\\\t\n") == std::string::npos; }

// The name of a file of dir, without dir; empty when it lies elsewhere.
std::string NameIn(const std::string& dir, const std::string& stored) {
  // compare is non-zero when stored is shorter than dir or starts differently.
  if (stored.compare(0, dir.size(), dir) != 0) return {};
  std::string name = stored.substr(dir.size());
  return IsBareName(name) ? name : std::string();
}

bool WriteIntent(const std::string& intentFile, const std::vector<Replacement>& set, const SwapSteps& steps,
                 SwapFailure& failure) {
  const std::string dir = DirectoryPart(intentFile);
  std::string text;
  for (const Replacement& r : set) {
    const std::string work = NameIn(dir, r.work), target = NameIn(dir, r.target), backup = NameIn(dir, r.backup);
    // A backup, when set, must lie in dir as well; an empty backup is allowed.
    if (work.empty() || target.empty() || (backup.empty() && !r.backup.empty())) {
      errno = EINVAL;  // a swap never reaches outside its own directory
      return Fail(failure, "", intentFile);
    }
    // A replacement with a backup is written as "a.$$$\ta\ta.bak", and a move as just
    // "work\ttarget".
    text += work + "\t" + target + (r.move ? "" : "\t" + backup) + "\n";
  }
  // Steps are two-field lines too; ParseLine tells them apart by asking steps.valid first.
  for (const SwapStep& step : steps.steps) text += step.name + "\t" + step.value + "\n";
  text += kEndMark;
  int fd = CreateFile(intentFile, CreateMode::Replace);
  // The intent is flushed before any rename, and its directory entry afterwards, so a later reader
  // finds it complete.
  bool ok = fd >= 0 && WriteAll(fd, text.data(), text.size()) && FlushFd(fd);
  if (fd >= 0) close(fd);
  if (!ok) return Fail(failure, "", intentFile);
  return FlushDirectoryOf(intentFile);
}

enum class IntentRead { Whole, Missing, CutShort, Untrusted };

// One line of an intent file into set (full paths) or steps; false when it is none of this swap's.
bool ParseLine(const std::string& dir, const std::string& l, const std::function<bool(const Replacement&)>& valid,
               std::vector<Replacement>& set, SwapSteps& steps) {
  const size_t a = l.find('\t'), b = a == std::string::npos ? a : l.find('\t', a + 1);
  if (a == std::string::npos) return false;
  if (b == std::string::npos) {
    const SwapStep step{l.substr(0, a), l.substr(a + 1)};
    // A two-field line that steps.valid rejects is tried as a move.
    if (steps.valid && steps.valid(step)) {
      steps.steps.push_back(step);
      return true;
    }
  }
  // Two fields make a move with no backup, and three fields a replacement with a backup. Any
  // further tab stays in the third field, so IsBareName rejects the line.
  Replacement r{l.substr(0, a), l.substr(a + 1, b - a - 1), b == std::string::npos ? "" : l.substr(b + 1),
                b == std::string::npos};
  if (!IsBareName(r.work) || !IsBareName(r.target) || !IsBareName(r.backup) || !valid(r)) return false;
  // Names are joined back onto the intent's directory, so valid compares full stored paths.
  set.push_back({dir + r.work, dir + r.target, r.backup.empty() ? "" : dir + r.backup, r.move});
  return true;
}

// The replacements and steps of an intent file. An intent without its end mark was cut short
// while being written, before any rename began. Any line that is not one of this swap's makes
// the whole file untrusted (problem says why).
IntentRead ReadIntent(const std::string& intentFile, const std::function<bool(const Replacement&)>& valid,
                      std::vector<Replacement>& set, SwapSteps& steps, std::string& problem) {
  // One byte over the limit, so a read that fills the buffer shows the file is too long.
  std::string text(kMaxIntentSize + 1, '\0');
  int fd = OpenForReading(intentFile);
  // Only ENOENT counts as missing; any other open error falls through as unreadable.
  if (fd < 0 && errno == ENOENT) return IntentRead::Missing;
  long n = fd >= 0 ? ReadFull(fd, text.data(), text.size()) : -1;
  if (fd >= 0) close(fd);
  if (n < 0 || size_t(n) > kMaxIntentSize) {
    problem = intentFile + " cannot be read whole";
    return IntentRead::Untrusted;
  }
  text.resize(size_t(n));
  const size_t end = text.rfind(kEndMark);
  // The mark must end the text and start a line. "a\tb\nEND\n" is whole, while "a\tbEND\n" or text
  // after the mark is cut short.
  if (end == std::string::npos || end + sizeof kEndMark - 1 != text.size() || (end != 0 && text[end - 1] != '\n'))
    return IntentRead::CutShort;
  const std::string dir = DirectoryPart(intentFile);
  size_t at = 0;
  for (int line = 1; at < end; ++line) {
    // The byte before end is '\n', so a newline is always found while at < end.
    const size_t eol = text.find('\n', at);
    const std::string l = text.substr(at, eol - at);
    at = eol + 1;
    if (!ParseLine(dir, l, valid, set, steps)) {
      problem = intentFile + " line " + std::to_string(line) + " names no replacement of this swap";
      return IntentRead::Untrusted;
    }
  }
  return IntentRead::Whole;
}

bool CompleteAll(const std::string& intentFile, const std::vector<Replacement>& set, const SwapSteps& steps,
                 SwapFailure& failure) {
  // Replacements run in order and then the steps. A failure returns before the intent is removed,
  // so recovery repeats the list.
  for (const Replacement& r : set)
    if (!Complete(r, failure)) return false;
  for (const SwapStep& step : steps.steps)
    if (!steps.run(step)) return Fail(failure, "", step.name);
  // The directory is flushed so that the renames reach the disk before the intent disappears.
  FlushDirectoryOf(intentFile);
  RemoveFile(intentFile);
  return true;
}

}  // namespace

bool FlushDirectoryOf(const std::string& stored) {
  std::string host;
  bool exists = false;
  if (!LocateFile(stored, host, exists)) return false;
  auto sep = host.rfind('/');
  // A host path without a slash lies in the current directory.
  std::string dir = sep == std::string::npos ? "." : host.substr(0, sep + 1);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // fsync is skipped when FaultDiskWaitsSkipped reports true.
  if (!FaultDiskWaitsSkipped()) fsync(fd);
  close(fd);
  return true;
}

bool FlushFile(const std::string& stored) {
  std::string host;
  bool exists = false;
  // A file that does not exist cannot be flushed and gives false.
  if (!LocateFile(stored, host, exists) || !exists) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = FlushFd(fd);
  close(fd);
  return ok;
}

bool WriteFileWhole(const std::string& stored, std::string_view bytes) {
  // The work file lies beside the target, so RenameReplace swaps them within one directory.
  const std::string work = stored + ".$$$";
  int fd = CreateFile(work, CreateMode::Replace);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && FlushFd(fd);
  // errno is saved before close can overwrite it, keeping the first failure's cause.
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  ok = ok && RenameReplace(work, stored);
  if (!ok) {
    // The first saved error wins, and otherwise the rename's. errno is restored after RemoveFile
    // so the caller sees that cause.
    err = err ? err : errno;
    RemoveFile(work);
    errno = err;
  }
  return ok;
}

std::string SwapFailure::Describe() const {
  if (!problem.empty()) return problem + "; left as it is";
  std::string what = from.empty() ? "cannot write " + to : "cannot rename " + from + " to " + to;
  return what + ": " + std::strerror(err);
}

bool SwapCommit(const std::string& intentFile, const std::vector<Replacement>& set, SwapFailure& failure,
                const SwapSteps& steps) {
  // No rename begins unless the intent was written and flushed.
  return WriteIntent(intentFile, set, steps, failure) && CompleteAll(intentFile, set, steps, failure);
}

SwapRecovery SwapRecover(const std::string& intentFile, const std::vector<Replacement>& allowed,
                         SwapFailure& failure) {
  // Calls the general overload with membership in allowed as the test.
  auto known = [&](const Replacement& r) { return std::find(allowed.begin(), allowed.end(), r) != allowed.end(); };
  return SwapRecover(intentFile, known, failure);
}

SwapRecovery SwapRecover(const std::string& intentFile, const std::function<bool(const Replacement&)>& valid,
                         SwapFailure& failure, const SwapSteps& stepRules) {
  if (!PathExists(intentFile)) return SwapRecovery::NothingToDo;
  std::vector<Replacement> set;
  // The step list starts empty; only the rules are carried over.
  SwapSteps steps{{}, stepRules.valid, stepRules.run};
  switch (ReadIntent(intentFile, valid, set, steps, failure.problem)) {
    case IntentRead::Missing: return SwapRecovery::NothingToDo;
    // A cut-short intent was written before any rename, so removing it leaves the files as they
    // were.
    case IntentRead::CutShort: RemoveFile(intentFile); return SwapRecovery::NothingToDo;
    // The intent stays in place, and failure.problem says why.
    case IntentRead::Untrusted: return SwapRecovery::Failed;
    case IntentRead::Whole: break;
  }
  return CompleteAll(intentFile, set, steps, failure) ? SwapRecovery::Completed : SwapRecovery::Failed;
}

}  // namespace korv
