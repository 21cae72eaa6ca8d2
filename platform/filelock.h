// The one-byte region lock at offset 0, shared with the gateway.
#pragma once

namespace korv {

// Takes a write lock on byte 0 of an open (read/write) descriptor without blocking. The lock
// belongs to the open file description, so it conflicts with any other open of the file, in
// this process too, and is not dropped when some other descriptor of the file is closed.
// False means another open holds it. A file system without locking counts as success.
bool LockFirstByte(int fd);
void UnlockFirstByte(int fd);

}  // namespace korv
