/*
 * Reads a regular file through one buffer. FBufferOpen makes a first fill, possibly smaller than
 * the buffer; FBBlockRead copies blocks across fills; FBufferReadLine cuts lines, refilling
 * whenever fewer than 260 bytes remain unread. Each fill writes from the start of the buffer, so
 * line reading first seeks the file back by the unread bytes, which are then read again.
 * endReached, set by a short fill and by closing, stops further fills.
 */
#include "runtime/fbuffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

namespace {

// A line of up to 255 characters and its end must be in the buffer before it is cut.
constexpr uint32_t kLineLookAhead = 260;
constexpr size_t kMaxLine = 255;

void CloseFile(FileBuffer& fb) {
  if (fb.fd >= 0) close(fb.fd);
  fb.fd = -1;
}

uint32_t Unread(const FileBuffer& fb) { return fb.filled - fb.position; }

// Only plain files: reading a pipe or a device could wait for ever.
int OpenPlainFile(std::string_view fileName) {
  int fd = OpenForReading(fileName);
  if (fd < 0) return -1;
  struct stat st {};
  // A pipe or device is refused with EACCES, which FBufferOpen turns into dosError.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

}  // namespace

FileBuffer::~FileBuffer() { FBufferClose(*this); }

bool FBufferOpen(FileBuffer& fb, std::string_view fileName, uint32_t bufferSize, uint32_t firstRead) {
  FBufferClose(fb);
  fb.fd = OpenPlainFile(fileName);
  if (fb.fd < 0) {
    fb.dosError = DosErrorFromErrno(errno);
    return false;
  }
  fb.dosError = 0;
  if (bufferSize == 0 || bufferSize > kMaxFileBuffer) {
    LogTimed("[FBufferOpen] Unable to allocate enough memory for buffer");
    FBufferClose(fb);
    return false;
  }
  fb.buffer.assign(bufferSize, 0);
  fb.position = fb.filled = 0;
  fb.endReached = false;
  // For example, firstRead 190 with an 8192-byte buffer reads 190 bytes; size is then reset so
  // that later fills use the whole buffer.
  fb.size = firstRead != 0 ? std::min(firstRead, bufferSize) : bufferSize;
  bool filled = FBufferFill(fb);
  fb.size = bufferSize;
  if (!filled) {
    LogTimed("[FBufferOpen] Got failure from FBufferFill");
    FBufferClose(fb);
    return false;
  }
  return true;
}

bool FBufferFill(FileBuffer& fb) {
  if (fb.buffer.empty() || fb.fd < 0) {
    LogTimed("[FBufferFill] Cache has been disabled; cannot read.  !!PLEASE REPORT!!");
    return false;
  }
  long got = ReadFull(fb.fd, fb.buffer.data(), fb.size);
  if (got < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Read), "[FBufferFill] Unable to read from file");
    CloseFile(fb);
    return false;
  }
  fb.filled = static_cast<uint32_t>(got);
  fb.endReached = fb.filled < fb.size;
  fb.position = 0;
  return true;
}

bool FBBlockRead(FileBuffer& fb, void* destination, uint32_t count) {
  // Fails before copying anything when the data left can never cover count.
  if (fb.endReached && Unread(fb) < count) return false;
  auto* out = static_cast<uint8_t*>(destination);
  while (count > 0) {
    uint32_t take = std::min(count, Unread(fb));
    if (take > 0) std::memcpy(out, fb.buffer.data() + fb.position, take);
    fb.position += take;
    out += take;
    count -= take;
    if (count == 0) break;
    // The file ended short of the request: refilling would read nothing for ever.
    if (fb.endReached) return false;
    // Only reached after the copy above emptied the buffer, so the refill loses no bytes.
    if (!FBufferFill(fb)) {
      LogTimed("[FBBlockRead] Buffer read failed");
      return false;
    }
  }
  return true;
}

bool FBufferReadLine(FileBuffer& fb, std::string& line) {
  line.clear();
  if (Unread(fb) < kLineLookAhead && !fb.endReached) {
    // Moves the file back to the first unread byte, so the refill starts the buffer with the
    // current line.
    if (fb.fd >= 0 && lseek(fb.fd, -static_cast<off_t>(Unread(fb)), SEEK_CUR) < 0) {
      ReportDosError(DosErrorFromErrno(errno), "[FBufferFill] Unable to read from file");
      CloseFile(fb);
      return false;
    }
    if (!FBufferFill(fb)) return false;
  }
  if (Unread(fb) == 0) return false;
  const uint8_t* data = fb.buffer.data();
  // A NUL met inside a line ends it and is left unread; here, at the start of a line, it is
  // consumed as a one-character line.
  if (data[fb.position] == 0) {
    ++fb.position;
    line.assign(1, '\0');
    return true;
  }
  while (fb.position < fb.filled && line.size() < kMaxLine) {
    char c = static_cast<char>(data[fb.position]);
    if (c == '\0') break;
    ++fb.position;
    // An LF is consumed but not kept: for "abc\r\n" this call returns "abc\r" and the next one
    // skips the LF.
    if (c == '\n') continue;
    line += c;
    if (c == '\r') break;
  }
  return true;
}

void FBufferRelease(FileBuffer& fb) {
  fb.buffer.clear();
  fb.buffer.shrink_to_fit();
  fb.position = fb.filled = 0;
  fb.endReached = false;
}

void FBufferClose(FileBuffer& fb) {
  FBufferRelease(fb);
  CloseFile(fb);
  fb.size = 0;
  // With endReached set, any later read of one or more bytes fails without refilling.
  fb.endReached = true;
}

}  // namespace korv
