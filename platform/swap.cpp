#include "platform/swap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "platform/textfile.h"

namespace korv {

namespace {

constexpr char kEndMark[] = "END\n";

bool FlushDirectoryOf(const std::string& stored) {
  std::string host;
  bool exists = false;
  if (!LocateFile(stored, host, exists)) return false;
  auto sep = host.rfind('/');
  std::string dir = sep == std::string::npos ? "." : host.substr(0, sep + 1);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  fsync(fd);
  close(fd);
  return true;
}

bool Fail(SwapFailure& f, const std::string& from, const std::string& to) {
  f = {from, to, errno};
  return false;
}

// One replacement, from whatever point an earlier attempt reached.
bool Complete(const Replacement& r, SwapFailure& failure) {
  if (!PathExists(r.work)) return true;  // done before
  if (!r.backup.empty() && PathExists(r.target) && !RenameReplace(r.target, r.backup))
    return Fail(failure, r.target, r.backup);
  if (!RenameReplace(r.work, r.target)) return Fail(failure, r.work, r.target);
  return true;
}

bool WriteIntent(const std::string& intentFile, const std::vector<Replacement>& set, SwapFailure& failure) {
  std::string text;
  for (const Replacement& r : set) text += r.work + "\t" + r.target + "\t" + r.backup + "\n";
  text += kEndMark;
  int fd = CreateFile(intentFile, CreateMode::Truncate);
  bool ok = fd >= 0 && WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!ok) return Fail(failure, "", intentFile);
  return FlushDirectoryOf(intentFile);
}

// The replacements of a whole intent file; none when it lacks its end mark, which means it was
// cut short while being written, before any rename began.
std::vector<Replacement> ReadIntent(const std::string& intentFile) {
  std::vector<Replacement> set;
  TextFileReader in;
  if (!in.Open(intentFile)) return set;
  std::string line;
  bool complete = false;
  while (in.ReadLine(line)) {
    if (line + "\n" == kEndMark) {
      complete = true;
      break;
    }
    size_t a = line.find('\t'), b = line.find('\t', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    set.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  if (!complete) set.clear();
  return set;
}

bool CompleteAll(const std::string& intentFile, const std::vector<Replacement>& set, SwapFailure& failure) {
  for (const Replacement& r : set)
    if (!Complete(r, failure)) return false;
  FlushDirectoryOf(intentFile);
  RemoveFile(intentFile);
  return true;
}

}  // namespace

bool FlushFile(const std::string& stored) {
  std::string host;
  bool exists = false;
  if (!LocateFile(stored, host, exists) || !exists) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

std::string SwapFailure::Describe() const {
  std::string what = from.empty() ? "cannot write " + to : "cannot rename " + from + " to " + to;
  return what + ": " + std::strerror(err);
}

bool SwapCommit(const std::string& intentFile, const std::vector<Replacement>& set, SwapFailure& failure) {
  return WriteIntent(intentFile, set, failure) && CompleteAll(intentFile, set, failure);
}

SwapRecovery SwapRecover(const std::string& intentFile, SwapFailure& failure) {
  if (!PathExists(intentFile)) return SwapRecovery::NothingToDo;
  std::vector<Replacement> set = ReadIntent(intentFile);
  if (set.empty()) {
    RemoveFile(intentFile);
    return SwapRecovery::NothingToDo;
  }
  return CompleteAll(intentFile, set, failure) ? SwapRecovery::Completed : SwapRecovery::Failed;
}

}  // namespace korv
