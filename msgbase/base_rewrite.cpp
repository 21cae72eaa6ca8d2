/*
 * Implements the rewrite of a base's files and the recovery of an interrupted one, both limited to
 * the one table of work and target extensions. A BaseRewrite keeps each work file's name, target
 * and descriptor in creation order. Create, WriteWhole, Flush and Commit work through that list,
 * and Discard or the destructor closes the descriptors. Commit hands the list to SwapCommit under
 * the intent file base + ".$$S". BaseCompleteSwap lets SwapRecover finish such a swap, allowing
 * only the replacements built from the same table. RangeCopy gathers a new file in a string
 * buffer, reading the old one through a WindowRead, and writes the buffer out once it holds a
 * megabyte.
 */
#include "msgbase/base_rewrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/log.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"

namespace korv {

namespace {

// A work extension and the base extension it replaces.
struct ExtensionPair {
  const char* work;
  const char* target;
};

// Every replacement a rewrite of a base makes: the Squish purge and index rebuild, the JAM purge,
// index rebuild and renumbering. An intent file may name nothing else.
constexpr ExtensionPair kRewrites[] = {{".$SD", ".SQD"}, {".$SI", ".SQI"}, {".$$$", ".SQI"},
                                       {".$$H", ".JHR"}, {".$$T", ".JDT"}, {".$$I", ".JDX"},
                                       {".$NH", ".JHR"}, {".$NX", ".JDX"}, {".$NL", ".JLR"}};

// True only for a pair exactly as listed. (".$SD", ".SQI") is refused, so Create can only make a
// work file that recovery would also accept.
bool Known(std::string_view work, std::string_view target) {
  for (const ExtensionPair& p : kRewrites)
    if (work == p.work && target == p.target) return true;
  return false;
}

// Builds the replacements recovery may carry out from the last path component only, cut after the
// last "/" or "\\". For base "dir/AREA" the first entry is "AREA.$SD" to "AREA.SQD".
std::vector<Replacement> AllowedFor(std::string_view base) {
  const size_t sep = base.find_last_of("/\\");
  const std::string stem(sep == std::string_view::npos ? base : base.substr(sep + 1));
  std::vector<Replacement> allowed;
  for (const ExtensionPair& p : kRewrites) allowed.push_back({stem + p.work, stem + p.target, ""});
  return allowed;
}

}  // namespace

std::string BaseSwapIntent(std::string_view base) { return std::string(base) + ".$$S"; }

// Nothing pending and a completed swap both give true, the second with a log line. Only a failed
// recovery gives false, logged with the failure's description.
bool BaseCompleteSwap(std::string_view base) {
  SwapFailure failure;
  switch (SwapRecover(BaseSwapIntent(base), AllowedFor(base), failure)) {
    case SwapRecovery::NothingToDo: return true;
    case SwapRecovery::Completed:
      LogTimed("Completed the interrupted rewrite of " + std::string(base));
      return true;
    case SwapRecovery::Failed: break;
  }
  LogTimed("Unable to complete the interrupted rewrite of " + std::string(base) + ": " + failure.Describe());
  return false;
}

BaseRewrite::~BaseRewrite() { CloseAll(); }

// Setting fd to -1 lets Discard and the destructor both call this without closing twice. The
// entries stay so Discard can still remove the files by name.
void BaseRewrite::CloseAll() {
  for (Work& w : work_) {
    if (w.fd >= 0) close(w.fd);
    w.fd = -1;
  }
}

// Always false, so callers can return its result directly.
bool BaseRewrite::Failed(const std::string& file) {
  problem_ = "cannot write " + file + ": " + std::strerror(errno);
  return false;
}

// An unknown pair fails before anything touches the disk. A work file is recorded only after it
// was created, so Discard removes only files this rewrite made.
int BaseRewrite::Create(std::string_view workExt, std::string_view targetExt, bool locked) {
  if (!Known(workExt, targetExt)) {
    errno = EINVAL;
    return -1;
  }
  const std::string work = base_ + std::string(workExt);
  int fd = CreateFile(work, CreateMode::Replace);
  if (fd < 0) {
    Failed(work);
    return -1;
  }
  if (locked) LockFirstByte(fd);
  work_.push_back({work, base_ + std::string(targetExt), fd});
  return fd;
}

bool BaseRewrite::WriteWhole(std::string_view workExt, std::string_view targetExt, std::string_view bytes,
                             bool locked) {
  int fd = Create(workExt, targetExt, locked);
  if (fd < 0) return false;
  // Failed is reached only when the write or the flush fails. It names the file Create just pushed
  // last. A failed create already recorded its own problem.
  return (WriteAll(fd, bytes.data(), bytes.size()) && FlushFd(fd)) || Failed(work_.back().name);
}

// Stops at the first work file that cannot be flushed and names it.
bool BaseRewrite::Flush() {
  for (const Work& w : work_)
    if (!FlushFd(w.fd)) return Failed(w.name);
  return true;
}

bool BaseRewrite::Commit(SwapFailure& failure) {
  std::vector<Replacement> set;
  for (const Work& w : work_) set.push_back({w.name, w.target, ""});
  if (SwapCommit(BaseSwapIntent(base_), set, failure)) return true;
  // An empty failure.from is taken to mean nothing was renamed yet. The intent file and work files
  // go, while otherwise they stay for BaseCompleteSwap on the next open.
  if (failure.from.empty()) {
    RemoveFile(BaseSwapIntent(base_));
    Discard();
  }
  return false;
}

void BaseRewrite::Discard() {
  // close and unlink may change errno, so it is restored after them.
  const int err = errno;  // callers report the failure that led here
  CloseAll();
  for (const Work& w : work_) RemoveFile(w.name);
  work_.clear();
  errno = err;
}

namespace {
// Size at which the gathered output is written.
constexpr size_t kCopyBlock = 1 << 20;
}

RangeCopy::RangeCopy(int from, int to) : to_(to), from_(from) { out_.reserve(2 * kCopyBlock); }

// True while the buffer is under a block. At a block or more it writes the buffer and returns
// whether that write succeeded.
bool RangeCopy::Full() { return out_.size() < kCopyBlock || Flush(); }

bool RangeCopy::Add(const void* bytes, size_t count) {
  out_.append(static_cast<const char*>(bytes), count);
  return Full();
}

const uint8_t* RangeCopy::Read(uint64_t offset, size_t count) {
  const uint8_t* bytes = from_.At(offset, count);
  // Recorded per read so ReadFailed can tell a read failure from a later write failure.
  readFailed_ = bytes == nullptr;
  return bytes;
}

// Copies in pieces of at most one window. A length of 2.5 windows takes reads of one, one and half
// a window, each possibly followed by a write. The first failed read or write ends the copy.
bool RangeCopy::Append(uint64_t offset, uint64_t length) {
  while (length > 0) {
    const size_t n = size_t(std::min<uint64_t>(length, WindowRead::kWindow));
    const uint8_t* bytes = Read(offset, n);
    if (!bytes) return false;
    out_.append(reinterpret_cast<const char*>(bytes), n);
    offset += n;
    length -= n;
    if (!Full()) return false;
  }
  return true;
}

bool RangeCopy::Flush() {
  // Cleared first so a failing write is not reported as a read failure. The buffer is emptied even
  // when the write fails.
  readFailed_ = false;
  const bool ok = WriteAll(to_, out_.data(), out_.size());
  out_.clear();
  return ok;
}

}  // namespace korv
