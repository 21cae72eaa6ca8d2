/*
 * Maps stored DOS-style paths to host files and wraps the POSIX calls the program uses. LocateFile
 * runs every lookup: HostPath maps the drive and ResolveCase finds the letter case. The open,
 * create, rename, stat and identity helpers build on it, and a missing file becomes ENOENT or
 * ENOTDIR as DOS reported it. The create, write, flush, rename and read wrappers ask FaultStrikes
 * first, so a test can fail the nth of them before any real call is made. DosErrorFromErrno turns
 * the errno left behind into a DOS code.
 */
#include "platform/hostfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/faults.h"
#include "platform/hostpath.h"

namespace korv {

uint8_t DosErrorFromErrno(int err, IoDirection dir) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: return 5;
    case ENOSPC: return 101;
    case EIO: return dir == IoDirection::Read ? 100 : 101;
    // Any other errno keeps its number capped at 255; kErrAmbiguousName (76), for example, passes
    // through as 76.
    default: return static_cast<uint8_t>(err > 255 ? 255 : err);
  }
}

bool LocateFile(std::string_view stored, std::string& hostPath, bool& exists) {
  HostPathResult mapped = HostPath(stored);
  if (!mapped.ok) {
    errno = kErrUnmappedDrive;
    return false;
  }
  ResolvedPath r = ResolveCase(mapped.path);
  if (r.status == ResolveStatus::Ambiguous) {
    errno = kErrAmbiguousName;
    return false;
  }
  hostPath = r.path;
  exists = r.status == ResolveStatus::Found;
  return true;
}

namespace {

// The host path of a file that must be there; false with errno ENOENT when it is not.
bool LocateExisting(std::string_view stored, std::string& hostPath) {
  bool exists = false;
  if (!LocateFile(stored, hostPath, exists)) return false;
  if (!exists) errno = ENOENT;
  return exists;
}

// A missing file in a missing directory is "path not found", as DOS said.
int MissingErrno(const std::string& hostPath) {
  auto sep = hostPath.rfind('/');
  // With no separator, or only the root one, there is no parent directory to test, so ENOENT is
  // returned.
  if (sep == std::string::npos || sep == 0) return ENOENT;
  struct stat st {};
  // If the parent directory exists, only the file is missing (ENOENT); otherwise it is ENOTDIR,
  // which DosErrorFromErrno reports as 3, path not found.
  return stat(hostPath.substr(0, sep).c_str(), &st) == 0 ? ENOENT : ENOTDIR;
}

}  // namespace

bool DirectoryAccessible(std::string_view stored) {
  std::string path;
  if (!LocateExisting(stored, path)) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  // Both listing (R_OK) and searching (X_OK) are needed. A refusal leaves the errno set by access,
  // such as EACCES.
  if (access(path.c_str(), R_OK | X_OK) != 0) return false;
  return true;
}

namespace {

int OpenLocated(std::string_view stored, int flags) {
  std::string path;
  if (!LocateExisting(stored, path)) {
    // Only a truly missing file is refined by MissingErrno; the errno of an unmapped drive or an
    // ambiguous name is kept. LocateFile has already filled in path with the would-be host path.
    if (errno == ENOENT) errno = MissingErrno(path);
    return -1;
  }
  // O_CLOEXEC keeps the descriptor from passing to programs started by exec.
  return open(path.c_str(), flags | O_CLOEXEC);
}

}  // namespace

int OpenExisting(std::string_view stored) { return OpenLocated(stored, O_RDWR); }

int OpenForReading(std::string_view stored) {
  int fd = OpenLocated(stored, O_RDWR);
  // The read-only retry happens only for a permission or read-only file system refusal; every
  // other error is returned as is.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = OpenLocated(stored, O_RDONLY);
  return fd;
}

int OpenNoLink(std::string_view stored) { return OpenLocated(stored, O_RDWR | O_NOFOLLOW); }

int CreateFile(std::string_view stored, CreateMode mode) {
  // The fault is checked before any lookup, so an injected failure leaves the disk untouched.
  if (FaultStrikes(FaultCall::Create)) return -1;
  std::string path;
  bool exists = false;
  if (!LocateFile(stored, path, exists)) return -1;
  if (exists && mode == CreateMode::Exclusive) {
    errno = EEXIST;
    return -1;
  }
  // Replace removes whatever holds the name; ENOENT from unlink means it is already gone. The
  // exclusive, no-follow open then refuses anything placed there in the meantime.
  if (exists && unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT) errno = MissingErrno(path);
  return fd;
}

int OpenAppend(std::string_view stored) {
  // If another process creates the file between the open and the exclusive create, EEXIST sends
  // the loop round to open it. A second such loss returns -1.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = OpenLocated(stored, O_WRONLY | O_APPEND);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = CreateFile(stored, CreateMode::Exclusive);
    if (fd >= 0 || errno != EEXIST) {
      // CreateFile opens without O_APPEND, so the flag is added here so that every write lands at
      // the end.
      if (fd >= 0) fcntl(fd, F_SETFL, O_APPEND);
      return fd;
    }
  }
  return -1;
}

bool RemoveFile(std::string_view stored) {
  std::string path;
  return LocateExisting(stored, path) && unlink(path.c_str()) == 0;
}

namespace {

bool LocatePair(std::string_view from, std::string_view to, std::string& src, std::string& dst) {
  bool exists = false;
  // Only the source must exist; the target may be missing, and whether it exists is ignored.
  return LocateExisting(from, src) && LocateFile(to, dst, exists);
}

}  // namespace

bool RenameNoReplace(std::string_view from, std::string_view to) {
  if (FaultStrikes(FaultCall::Rename)) return false;
  std::string src, dst;
  if (!LocatePair(from, to, src, dst)) return false;
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean the flag is unsupported. Any other error, EEXIST included, is returned.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: link refuses an existing target just the same.
  if (link(src.c_str(), dst.c_str()) != 0) return false;
  // If the unlink fails, the file stays under both names and false is returned.
  return unlink(src.c_str()) == 0;
}

bool RenameInDirectory(const std::string& hostDir, const std::string& from, const std::string& to) {
  if (FaultStrikes(FaultCall::Rename)) return false;
  std::string src = hostDir + from, dst = hostDir + to;
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(src.c_str(), dst.c_str()) != 0) return false;
  return unlink(src.c_str()) == 0;
}

bool RenameReplace(std::string_view from, std::string_view to) {
  if (FaultStrikes(FaultCall::Rename)) return false;
  std::string src, dst;
  if (!LocatePair(from, to, src, dst)) return false;
  // rename replaces an existing target in one step.
  return rename(src.c_str(), dst.c_str()) == 0;
}

bool WriteAll(int fd, const void* data, size_t size) {
  if (FaultStrikes(FaultCall::Write)) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write returning 0 for a nonzero size is taken as a full disk, rather than looping forever.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long ReadFull(int fd, void* data, size_t size) {
  if (FaultStrikes(FaultCall::Read)) return -1;
  char* p = static_cast<char*>(data);
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, p + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // At end of file the loop stops, and a count smaller than size is returned; this is not an
    // error.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

bool PathExists(std::string_view stored) {
  std::string host;
  bool exists = false;
  return LocateFile(stored, host, exists) && exists;
}

uint64_t FileSize(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

uint64_t FileSize(std::string_view stored) {
  std::string host;
  bool exists = false;
  struct stat st {};
  if (!LocateFile(stored, host, exists) || !exists || ::stat(host.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool PreadAll(int fd, void* data, size_t size, uint64_t offset) {
  if (FaultStrikes(FaultCall::Read)) return false;
  ssize_t n = pread(fd, data, size, static_cast<off_t>(offset));
  if (n == static_cast<ssize_t>(size)) return true;
  // A single pread with no retry. A short count clears errno, so callers can tell the end of the
  // file from a failing read.
  if (n >= 0) errno = 0;
  return false;
}

int64_t PreadSome(int fd, void* data, size_t size, uint64_t offset) {
  if (FaultStrikes(FaultCall::Read)) return -1;
  return pread(fd, data, size, static_cast<off_t>(offset));
}

bool IsFileAt(int fd, std::string_view stored) {
  std::string host;
  bool exists = false;
  struct stat open {}, named {};
  // The file is the same one only if both device and inode match; a file put in its place under
  // that name has another inode.
  return fstat(fd, &open) == 0 && LocateFile(stored, host, exists) && exists && ::stat(host.c_str(), &named) == 0 &&
         open.st_ino == named.st_ino && open.st_dev == named.st_dev;
}

bool PwriteAll(int fd, const void* data, size_t size, uint64_t offset) {
  if (FaultStrikes(FaultCall::Write)) return false;
  // A single pwrite; a short write counts as failure.
  return pwrite(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

bool FlushFd(int fd) {
  if (FaultStrikes(FaultCall::Flush)) return false;
  // With disk waits skipped, fsync is never called, and only the fault count is taken.
  return FaultDiskWaitsSkipped() || fsync(fd) == 0;
}

namespace {

FileIdentity IdentityOfStat(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

}  // namespace

bool IdentityOf(std::string_view stored, FileIdentity& id) {
  std::string path;
  struct stat st {};
  if (!LocateExisting(stored, path) || stat(path.c_str(), &st) != 0) return false;
  id = IdentityOfStat(st);
  return true;
}

bool IdentityOfFd(int fd, FileIdentity& id) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  id = IdentityOfStat(st);
  return true;
}

}  // namespace korv
