/*
 * Reads and rewrites the first 16-bit little-endian word of a directory's LASTREAD file. Both
 * routines go through OpenChecked, which sorts the file into usable (a regular file of even size,
 * at least 2 bytes), missing or unusable. The reader takes only a usable file. The writer also
 * creates a missing file and leaves an unusable one alone. Failures are reported under a bracketed
 * routine tag.
 */
#include "msgbase/msglastread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "msgbase/msgscan.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

namespace {

constexpr char kLastRead[] = "LASTREAD";

// Missing is kept apart from Unusable because the writer creates a missing file but must leave an
// unusable one untouched; a default Opened is Unusable with no descriptor.
enum class State { Usable, Missing, Unusable };
struct Opened {
  int fd = -1;
  State state = State::Unusable;
};

std::string Tag(std::string_view routine) {
  std::string tag(1, '[');
  tag += routine;
  return tag + "] ";
}

// The file opened with its size checked; a file that cannot be used is reported.
Opened OpenChecked(const std::string& file, std::string_view routine, int (*open)(std::string_view)) {
  int fd = open(file);
  if (fd < 0) {
    // A file that does not exist is no error: it is returned unreported, so the reader answers not
    // found and the writer creates it.
    if (errno == ENOENT) return {-1, State::Missing};
    ReportDosError(DosErrorFromErrno(errno), Tag(routine) + "Unable to open " + file);
    return {};
  }
  struct stat st {};
  // A failed fstat leaves st zeroed, so the file counts as a wrong size and is logged as 0 bytes.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 2 && st.st_size % 2 == 0)
    return {fd, State::Usable};
  close(fd);
  LogTimed(Tag(routine) + file + " has a wrong size (" + std::to_string(st.st_size) +
           " bytes); left as it is");
  return {};
}

}  // namespace

MsgLastRead MsgReadLastRead(std::string_view directory) {
  const std::string file = MsgDirectory(directory) + kLastRead;
  MsgLastRead result;
  Opened o = OpenChecked(file, "MsgReadLastRead", OpenForReading);
  if (o.state != State::Usable) return result;
  uint8_t b[2];
  // Little-endian: bytes 0x2C 0x01 give 0x012C = 300. A short read leaves result as not found.
  if (pread(o.fd, b, 2, 0) == 2) result = {true, static_cast<uint16_t>(b[0] | b[1] << 8)};
  else ReportDosError(DosErrorFromErrno(errno), "[MsgReadLastRead] Unable to read " + file);
  close(o.fd);
  return result;
}

bool MsgWriteLastRead(std::string_view directory, uint16_t number) {
  const std::string file = MsgDirectory(directory) + kLastRead;
  Opened o = OpenChecked(file, "MsgWriteLastRead", OpenExisting);
  if (o.state == State::Unusable) return false;
  // Exclusive creation fails rather than overwrite a file that appeared after the open found none.
  if (o.state == State::Missing && (o.fd = CreateFile(file, CreateMode::Exclusive)) < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[MsgWriteLastRead] Unable to create " + file);
    return false;
  }
  // Only the first word: the words of other users after it stay.
  uint8_t b[2] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8)};
  bool ok = PwriteAll(o.fd, b, 2, 0) && FlushFd(o.fd);
  // errno is taken before close, which may change it, so the report describes the write or flush
  // failure.
  int err = errno;
  close(o.fd);
  if (!ok) ReportDosError(DosErrorFromErrno(err, IoDirection::Write), "[MsgWriteLastRead] Unable to update " + file);
  return ok;
}

}  // namespace korv
