#include "msgbase/base_rewrite.h"

#include <unistd.h>

#include <cerrno>

#include "core/log.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"

namespace korv {

std::string BaseSwapIntent(std::string_view base) { return std::string(base) + ".$$S"; }

bool BaseCompleteSwap(std::string_view base) {
  SwapFailure failure;
  switch (SwapRecover(BaseSwapIntent(base), failure)) {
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

void BaseRewrite::CloseAll() {
  for (Work& w : work_) {
    if (w.fd >= 0) close(w.fd);
    w.fd = -1;
  }
}

int BaseRewrite::Create(const std::string& work, const std::string& target, bool locked) {
  int fd = CreateFile(work, CreateMode::Truncate);
  if (fd < 0) return -1;
  if (locked) LockFirstByte(fd);
  work_.push_back({work, target, fd});
  return fd;
}

bool BaseRewrite::WriteWhole(const std::string& work, const std::string& target, std::string_view bytes,
                             bool locked) {
  int fd = Create(work, target, locked);
  return fd >= 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
}

bool BaseRewrite::Flush() {
  for (const Work& w : work_)
    if (fsync(w.fd) != 0) return false;
  return true;
}

bool BaseRewrite::Commit(SwapFailure& failure) {
  std::vector<Replacement> set;
  for (const Work& w : work_) set.push_back({w.name, w.target, ""});
  if (SwapCommit(BaseSwapIntent(base_), set, failure)) return true;
  if (failure.from.empty()) {
    RemoveFile(BaseSwapIntent(base_));
    Discard();
  }
  return false;
}

void BaseRewrite::Discard() {
  const int err = errno;  // callers report the failure that led here
  CloseAll();
  for (const Work& w : work_) RemoveFile(w.name);
  work_.clear();
  errno = err;
}

}  // namespace korv
