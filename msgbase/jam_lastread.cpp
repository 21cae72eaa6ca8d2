/*
 * Reads and updates the last-read file of a JAM base, named by the base name plus .JLR.
 * JamReadLastRead loads the whole file into records and tells a missing file apart from one that
 * cannot be used. JamWriteLastRead then rewrites only the records whose indexes are listed as
 * changed, each at its index times 16 bytes, into the existing file.
 */
#include "msgbase/jam_lastread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "msgbase/jam_layout.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

namespace {

std::string FileOf(std::string_view base) { return std::string(base) + jamext::kLastRead; }

}  // namespace

JamLastReadStatus JamReadLastRead(std::string_view base, std::string_view area, std::vector<JamLastRead>& records) {
  records.clear();
  const std::string file = FileOf(base);
  int fd = OpenForReading(file);
  // A missing file is not an error: nothing is reported and records stay empty.
  if (fd < 0 && errno == ENOENT) return JamLastReadStatus::Missing;
  if (fd < 0) {
    ReportDosError(DosErrorFromErrno(errno), "[JAM] Cannot open " + file);
    return JamLastReadStatus::Unusable;
  }
  struct stat st {};
  std::vector<uint8_t> bytes;
  // A failed fstat, or a size that is not a whole number of records, leaves ok false, so nothing
  // is read.
  bool ok = fstat(fd, &st) == 0 && st.st_size % jamlr::kSize == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    if (ReadFull(fd, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
      // A short read with errno unset is reported as EIO.
      ReportDosError(DosErrorFromErrno(errno ? errno : EIO), "[JAM] Cannot read " + file);
      close(fd);
      return JamLastReadStatus::Unusable;
    }
  }
  close(fd);
  if (!ok) {
    LogTimed("[JAM] Last-read file " + file + " of " + std::string(area) + " has a wrong size (" +
             std::to_string(st.st_size) + " bytes); left as it is");
    return JamLastReadStatus::Unusable;
  }
  for (size_t off = 0; off < bytes.size(); off += jamlr::kSize) {
    auto r = std::span(bytes).subspan(off, jamlr::kSize);
    records.push_back({GetDword(r, jamlr::UserCrc), GetDword(r, jamlr::UserId), GetDword(r, jamlr::LastRead),
                       GetDword(r, jamlr::HighRead)});
  }
  return JamLastReadStatus::Read;
}

bool JamWriteLastRead(std::string_view base, std::string_view area, const std::vector<JamLastRead>& records,
                      const std::vector<size_t>& changed) {
  const std::string file = FileOf(base);
  int fd = OpenExisting(file);
  bool ok = fd >= 0;
  // An index past the records ends the loop without counting as a failure. A failed open or write
  // ends it with ok false, and records written before that stay in the file.
  for (size_t i : changed) {
    if (!ok || i >= records.size()) break;
    uint8_t b[jamlr::kSize];
    PutDword(b, jamlr::UserCrc, records[i].userCrc);
    PutDword(b, jamlr::UserId, records[i].userId);
    PutDword(b, jamlr::LastRead, records[i].lastRead);
    PutDword(b, jamlr::HighRead, records[i].highRead);
    ok = PwriteAll(fd, b, sizeof b, uint64_t(i) * jamlr::kSize);
  }
  // errno is kept here, before close can change it.
  int err = errno;
  if (fd >= 0) close(fd);
  if (!ok) ReportDosError(DosErrorFromErrno(err, IoDirection::Write), "[JAM] Cannot update " + file + " of " + std::string(area));
  return ok;
}

}  // namespace korv
