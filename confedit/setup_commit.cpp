#include "confedit/setup_commit.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "confedit/setup_apply.h"
#include "core/text.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "platform/swap.h"
#include "tdb/database.h"
#include "tdb/database_swap.h"
#include "tdb/recfile.h"

namespace korv::confedit {

namespace {

namespace fs = std::filesystem;

bool ReadBytes(const std::string& stored, std::string& bytes) {
  const int fd = OpenForReading(stored);
  if (fd < 0) return false;
  bytes.assign(FileSize(fd), '\0');
  const long n = ReadFull(fd, bytes.data(), bytes.size());
  close(fd);
  return n == long(bytes.size());
}

// The directory of a stored file name, ending in a separator ("" for a bare name).
std::string DirectoryOf(const std::string& stored) {
  const auto sep = LastSeparator(stored);
  return sep == std::string::npos ? std::string() : stored.substr(0, sep + 1);
}

bool SameDirectory(const std::string& a, const std::string& b) {
  FileIdentity x, y;
  return IdentityOf(a.empty() ? "." : a, x) && IdentityOf(b.empty() ? "." : b, y) && x == y;
}

// The copies the changes are made in; gone when this goes.
class WorkCopies {
 public:
  explicit WorkCopies(const std::string& dir) {
    std::string host;
    bool exists = false;
    if (LocateFile(dir + kAreaBaseFile.name, host, exists)) path_ = host.substr(0, host.rfind('/') + 1) + kSetupWorkDirectory + "/";
  }
  ~WorkCopies() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  // A stale directory of a killed run (or whatever has the name) is removed first.
  bool Fill(const std::string& dir) {
    std::error_code ec;
    if (path_.empty()) return false;
    fs::remove_all(path_, ec);
    if (!fs::create_directory(path_, ec)) return false;
    for (const DatabaseFile& db : kDatabaseFiles) {
      std::string host;
      bool exists = false;
      if (!LocateFile(dir + db.name, host, exists) || !fs::copy_file(host, path_ + db.name, ec)) return false;
    }
    return true;
  }

 private:
  std::string path_;
};

// The area base's lock, held by a descriptor of our own while the databases are closed.
class AreaBaseLock {
 public:
  explicit AreaBaseLock(const std::string& dir) : fd_(OpenExisting(dir + kAreaBaseFile.name)) {
    held_ = fd_ >= 0 && LockFirstByte(fd_);
  }
  ~AreaBaseLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// The work files of the swap, written whole and flushed; the area base's is locked from its
// creation, so no program starts on it before the swap is done.
class WorkFiles {
 public:
  ~WorkFiles() {
    for (int fd : fds_) close(fd);
  }
  bool Add(const std::string& dir, const Replacement& r, const std::string& bytes) {
    const int fd = CreateFile(dir + r.work, CreateMode::Replace);
    if (fd < 0) return false;
    fds_.push_back(fd);
    if (r.target == kAreaBaseFile.name && !LockFirstByte(fd)) return false;
    set_.push_back({dir + r.work, dir + r.target, ""});
    return WriteAll(fd, bytes.data(), bytes.size()) && FlushFd(fd);
  }
  const std::vector<Replacement>& Set() const { return set_; }
  void Drop() {
    for (const Replacement& r : set_) RemoveFile(r.work);
  }

 private:
  std::vector<int> fds_;
  std::vector<Replacement> set_;
};

// The configuration file with the new record in place of the old.
bool ConfigBytes(const ConfigRecord& config, std::string& bytes) {
  if (!ReadBytes(Config().fileName, bytes) || bytes.size() < kRecHeaderSize + cfg::kRecordSize) return false;
  bytes.replace(kRecHeaderSize, cfg::kRecordSize, reinterpret_cast<const char*>(config.bytes.data()), cfg::kRecordSize);
  return true;
}

// Every file whose bytes changed gets its work file, the configuration first.
bool WriteWork(const std::string& dir, const std::string& copies, const SetupPlan& plan, const SetupState& state,
               WorkFiles& work, std::string& problem) {
  const std::vector<Replacement>& names = DbSetupReplacements();
  std::string bytes, old;
  if (plan.config.bytes != state.config.bytes && SameDirectory(DirectoryOf(Config().fileName), dir)) {
    if (!ConfigBytes(plan.config, bytes) || !work.Add(dir, names[0], bytes)) return problem = "Cannot write " + dir + names[0].work, false;
  }
  for (size_t i = 1; i < names.size(); ++i) {
    if (!ReadBytes(copies + names[i].target, bytes) || !ReadBytes(dir + names[i].target, old))
      return problem = "Cannot read " + names[i].target, false;
    if (bytes != old && !work.Add(dir, names[i], bytes)) return problem = "Cannot write " + dir + names[i].work, false;
  }
  return true;
}

bool ChangeInCopies(const SetupPlan& plan, const SetupState& state, const std::string& copies, std::string& problem) {
  if (!DbOpenAll(DbUser::Utility, copies)) return problem = "Cannot open the work copies in " + copies, false;
  const bool ok = SetupApply(plan, state) && DbReadFailures() == 0;
  DbCloseAll();
  if (!ok) problem = "A record could not be read or written in the work copies; nothing was replaced";
  return ok;
}

}  // namespace

bool SetupCommit(const SetupPlan& plan, const SetupState& state, std::string& problem) {
  const std::string dir = WithTrailingSeparator(TrimRight(Config().systemPath));
  WorkCopies copies(dir);
  if (!copies.Fill(dir)) {
    DbCloseAll();
    return problem = "Cannot copy the databases into " + dir + kSetupWorkDirectory, false;
  }
  DbCloseAll();
  const AreaBaseLock lock(dir);
  if (!lock.Held()) return problem = dir + kAreaBaseFile.name + " was taken by another program; nothing was replaced", false;
  if (!ChangeInCopies(plan, state, copies.Path(), problem)) return false;
  WorkFiles work;
  if (!WriteWork(dir, copies.Path(), plan, state, work, problem)) return work.Drop(), false;
  SwapFailure failure;
  if (!work.Set().empty() && !SwapCommit(dir + kSetupIntentFile, work.Set(), failure))
    return problem = failure.Describe() + "; the next start of a Korvane tool completes the load", false;
  if (plan.config.bytes == state.config.bytes || SameDirectory(DirectoryOf(Config().fileName), dir)) return true;
  Config().record = plan.config;  // kept apart from the databases: saved on its own
  if (!ConfigSave()) return problem = "Cannot write " + Config().fileName + " (dos=" + std::to_string(ConfigLastDosError()) + ")", false;
  return true;
}

}  // namespace korv::confedit
