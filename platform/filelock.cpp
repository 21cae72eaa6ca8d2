/*
 * Takes and drops a non-blocking write lock on byte 0, using open-file-description locks
 * (F_OFD_SETLK).
 */
#include "platform/filelock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/notice.h"

namespace korv {

namespace {

int ByteZeroLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  fl.l_pid = 0;
  return fcntl(fd, F_OFD_SETLK, &fl);
}

bool NoLockSupport(int err) { return err == EINVAL || err == ENOLCK || err == EOPNOTSUPP; }

}  // namespace

bool LockFirstByte(int fd) {
  if (ByteZeroLock(fd, F_WRLCK) == 0) return true;
  // EINVAL, ENOLCK and EOPNOTSUPP count as no lock support. The notice is shown once per process,
  // and the caller proceeds unlocked.
  if (NoLockSupport(errno)) {
    static bool told = false;
    if (!told) HostNotice("File locking is not supported here; going on without locks");
    told = true;
    return true;
  }
  return false;
}

void UnlockFirstByte(int fd) { ByteZeroLock(fd, F_UNLCK); }

}  // namespace korv
