// File operations on stored paths: case-insensitive lookup, safe creation, DOS error codes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// errno values of our own for failures that have no errno of their own.
inline constexpr int kErrAmbiguousName = 76;  // ENOTUNIQ: two case variants of one name
inline constexpr int kErrUnmappedDrive = 20;  // ENOTDIR: the drive letter has no directory

// The DOS code of an errno: 2 not found, 3 path not found, 4 no handles, 5 access denied,
// 100 read / 101 write failure (EIO), 101 disk full, any other errno its own number (<= 255).
enum class IoDirection { Read, Write };
uint8_t DosErrorFromErrno(int err, IoDirection dir = IoDirection::Read);

// Resolves a stored path to the host file it names (case-insensitive match of missing
// components). Sets errno and returns false for an unmapped drive or an ambiguous name;
// a missing file is not a failure here (its would-be path is returned).
bool LocateFile(std::string_view stored, std::string& hostPath, bool& exists);

// Whether a stored path names an existing directory; false with errno set otherwise (ENOENT
// when nothing is there, ENOTDIR for a file, EACCES when it cannot be searched).
bool DirectoryAccessible(std::string_view stored);

// Opens an existing file read/write (deny-none sharing is the plain open). Returns the
// descriptor, or -1 with errno set (ENOENT only when the file truly is missing).
int OpenExisting(std::string_view stored);
// Opens read/write, falling back to read-only when the file may not be written.
int OpenForReading(std::string_view stored);
// Opens an existing plain file read/write, never through a link at its name (ELOOP then).
int OpenNoLink(std::string_view stored);

enum class CreateMode {
  Exclusive,  // fail with EEXIST when the file (in any letter case) exists
  Replace,    // work files: whatever has the name (a stale file, a planted link) is removed
              // first, never written through, and the file is then made exclusively
};
// Creates a file with mode 0666 & umask, read/write. -1 with errno on failure.
int CreateFile(std::string_view stored, CreateMode mode);

// Opens for appending (every write lands at the end, even when others append too), creating
// the file when it is missing. -1 with errno on failure.
int OpenAppend(std::string_view stored);

bool RemoveFile(std::string_view stored);
// Renames without replacing an existing target (as DOS did); errno EEXIST when it exists.
bool RenameNoReplace(std::string_view from, std::string_view to);
// Renames between two exact names of one host directory, never replacing an existing file. For
// many renames in one directory (no letter-case lookup per name).
bool RenameInDirectory(const std::string& hostDir, const std::string& from, const std::string& to);
// Renames over an existing target in one atomic step.
bool RenameReplace(std::string_view from, std::string_view to);

// Writes all bytes at the current position; false (errno set) on any failure or short write.
bool WriteAll(int fd, const void* data, size_t size);
// Reads up to size bytes, retrying short reads; returns the count or -1.
long ReadFull(int fd, void* data, size_t size);

// Whether a stored path names an existing file (found as the host lookup finds it).
bool PathExists(std::string_view stored);
// The size of an open file, or of a stored path; 0 when it cannot be found.
uint64_t FileSize(int fd);
uint64_t FileSize(std::string_view stored);
// Reads or writes exactly size bytes at offset. A read that meets the end of the file leaves
// errno 0, so that a short file can be told from a failing one.
bool PreadAll(int fd, void* data, size_t size, uint64_t offset);
bool PwriteAll(int fd, const void* data, size_t size, uint64_t offset);
// Reads up to size bytes at offset: how many were read (fewer at the end of the file), or -1
// with errno set.
int64_t PreadSome(int fd, void* data, size_t size, uint64_t offset);
// Whether an open file is still the file a stored path names (another program may have put a
// new file in its place meanwhile).
bool IsFileAt(int fd, std::string_view stored);
// Forces an open file's data to disk; false (errno set) when that fails.
bool FlushFd(int fd);

// The identity of a file or directory: the same for every path that reaches it (links, ".",
// "..", doubled separators, another spelling), different for two files even of one name.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// What a stored path names, links followed; false (errno set) when nothing is there.
bool IdentityOf(std::string_view stored, FileIdentity& id);
bool IdentityOfFd(int fd, FileIdentity& id);

}  // namespace korv
