/*
 * Manages a fixed table of open record files addressed by 1-based slot numbers. RecOpen or
 * RecCreate claims a slot, and RecClose, RecDelete or RecRename frees it. RecSetSize must give the
 * slot a record size before counting, reading or writing works. Each slot remembers where the file
 * position stands, so consecutive record accesses skip the seek. Open, create, delete and rename
 * failures are kept as errno and DOS code for RecLastErrno and RecLastDosError.
 */
#include "tdb/recfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/notice.h"

namespace korv {

namespace {

constexpr char kNoHeader[] = "NO HEADER INSTALLED";
constexpr uint8_t kHeaderFill = 0x1A;

struct Slot {
  bool inUse = false;
  std::string fileName;
  int fd = -1;
  uint16_t recordSize = 0;
  int32_t nextRecord = -1;  // 0-based record the file position stands at, -1 unknown
};

std::array<Slot, kRecSlots> g_slots;
uint16_t g_lastDosError = 0;
int g_lastErrno = 0;
uint32_t g_seeks = 0;

Slot* SlotOf(int slot) {
  // Slot numbers are 1-based. Out-of-range or free slots give null, which every public call turns
  // into a no-op or a failure.
  if (slot < 1 || slot > kRecSlots || !g_slots[slot - 1].inUse) return nullptr;
  return &g_slots[slot - 1];
}

int FreeSlot() {
  for (int i = 0; i < kRecSlots; ++i)
    if (!g_slots[i].inUse) return i + 1;
  return 0;
}

void NoteError(int err, IoDirection dir = IoDirection::Read) {
  g_lastErrno = err;
  g_lastDosError = DosErrorFromErrno(err, dir);
}

void NoteSuccess() {
  g_lastErrno = 0;
  g_lastDosError = 0;
}

RecSlotResult Take(int slot, int fd, std::string_view name) {
  Slot& s = g_slots[slot - 1];
  // Resetting the whole slot clears the record size, so it stays 0 until RecSetSize.
  s = Slot{};
  s.inUse = true;
  s.fileName = std::string(name);
  s.fd = fd;
  NoteSuccess();
  return {kRecOk, slot};
}

RecSlotResult Fail(uint8_t result) { return {result, 0}; }

bool SeekTo(Slot& s, off_t pos) { return lseek(s.fd, pos, SEEK_SET) == pos; }

}  // namespace

RecSlotResult RecOpen(std::string_view name) {
  int slot = FreeSlot();
  if (!slot) return Fail(kRecNoSlot);
  int fd = OpenExisting(name);
  if (fd < 0) {
    // errno is saved right after the failed open, before another call can change it.
    NoteError(errno);
    return Fail(kRecOpenFailed);
  }
  return Take(slot, fd, name);
}

RecSlotResult RecCreate(std::string_view name, std::string_view header, CreateMode mode) {
  int slot = FreeSlot();
  if (!slot) return Fail(kRecNoSlot);
  int fd = CreateFile(name, mode);
  if (fd < 0) {
    NoteError(errno, IoDirection::Write);
    return Fail(kRecCreateFailed);
  }
  RecSlotResult r = Take(slot, fd, name);
  // A failed header write goes to RunTimeError inside RecPutHeader; otherwise the claimed slot is
  // returned.
  RecPutHeader(slot, header);
  return r;
}

std::string RecGetHeader(int slot) {
  Slot* s = SlotOf(slot);
  if (!s) return kNoHeader;
  // Reading the header moves the file position, so the remembered record position is dropped.
  s->nextRecord = -1;
  uint8_t head[25];
  if (!SeekTo(*s, 0)) RunTimeError(100);
  long got = ReadFull(s->fd, head, sizeof head);
  if (got < 0) RunTimeError(100);
  // A file shorter than the 25 header bytes, such as an empty one, yields kNoHeader.
  if (got < 25) return kNoHeader;
  // The length byte is clamped to the 24 text bytes that follow it.
  uint8_t len = head[0] > 24 ? 24 : head[0];
  return std::string(reinterpret_cast<const char*>(head + 1), len);
}

void RecPutHeader(int slot, std::string_view text) {
  Slot* s = SlotOf(slot);
  if (!s) return;
  s->nextRecord = -1;
  if (text.size() > 24) text = text.substr(0, 24);
  uint8_t head[25];
  head[0] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < 24; ++i)
    head[1 + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : kHeaderFill;
  if (!SeekTo(*s, 0) || !WriteAll(s->fd, head, sizeof head)) RunTimeError(101);
}

void RecSetSize(int slot, uint16_t recordSize) {
  if (Slot* s = SlotOf(slot)) s->recordSize = recordSize;
}

int32_t RecCount(int slot) {
  Slot* s = SlotOf(slot);
  if (!s || s->recordSize == 0) return 0;
  struct stat st {};
  // A file shorter than the 26-byte prefix counts as holding no records.
  if (fstat(s->fd, &st) != 0 || st.st_size < static_cast<off_t>(kRecHeaderSize)) return 0;
  // For example, a 376-byte file with 100-byte records holds (376 - 26) / 100 = 3 records; a
  // trailing partial record is not counted.
  off_t count = (st.st_size - kRecHeaderSize) / s->recordSize;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

namespace {

// Positions the file at record n (1-based), seeking only when it is not already there.
bool PositionAt(Slot& s, uint32_t n) {
  if (n == 0 || s.recordSize == 0) return false;
  int64_t i = int64_t{n} - 1;
  // After record 5 is read, nextRecord is 5, the 0-based index of record 6, so reading record 6
  // next needs no seek.
  if (s.nextRecord != i) {
    ++g_seeks;
    if (!SeekTo(s, static_cast<off_t>(kRecHeaderSize + i * s.recordSize))) {
      s.nextRecord = -1;
      return false;
    }
  }
  // Cleared before the transfer, so a failed or short read or write leaves the position unknown.
  s.nextRecord = -1;  // set again once the transfer succeeded
  return true;
}

}  // namespace

bool RecRead(int slot, uint32_t n, std::span<uint8_t> buffer) {
  Slot* s = SlotOf(slot);
  // A larger buffer is allowed; only its first recordSize bytes are filled.
  if (!s || buffer.size() < s->recordSize || !PositionAt(*s, n)) return false;
  long got = ReadFull(s->fd, buffer.data(), s->recordSize);
  if (got != s->recordSize) return false;
  s->nextRecord = static_cast<int32_t>(n);
  return true;
}

bool RecWrite(int slot, uint32_t n, std::span<const uint8_t> buffer) {
  Slot* s = SlotOf(slot);
  if (!s || buffer.size() < s->recordSize) return false;
  // Never leave a gap: a record may only replace one or append right after the last.
  if (n > static_cast<uint32_t>(RecCount(slot)) + 1 || !PositionAt(*s, n)) return false;
  if (!WriteAll(s->fd, buffer.data(), s->recordSize)) return false;
  s->nextRecord = static_cast<int32_t>(n);
  return true;
}

bool RecFlush(int slot) {
  Slot* s = SlotOf(slot);
  return s && FlushFd(s->fd);
}

void RecClose(int slot) {
  Slot* s = SlotOf(slot);
  if (!s) return;
  // Only an EIO failure of close raises a runtime error; the slot is cleared either way.
  if (close(s->fd) != 0 && errno == EIO) RunTimeError(101);
  *s = Slot{};
}

bool RecDelete(int slot) {
  Slot* s = SlotOf(slot);
  if (!s) return false;
  // The name is copied first because RecClose resets the slot, file name included.
  std::string name = s->fileName;
  RecClose(slot);
  if (!RemoveFile(name)) {
    NoteError(errno, IoDirection::Write);
    return false;
  }
  NoteSuccess();
  return true;
}

bool RecRename(int slot, std::string_view newName) {
  Slot* s = SlotOf(slot);
  if (!s) return false;
  std::string name = s->fileName;
  RecClose(slot);
  if (!RenameNoReplace(name, newName)) {
    NoteError(errno, IoDirection::Write);
    return false;
  }
  NoteSuccess();
  return true;
}

bool RecLock(int slot) {
  Slot* s = SlotOf(slot);
  // Locks only the first byte of the file.
  return s && LockFirstByte(s->fd);
}

void RecUnlock(int slot) {
  if (Slot* s = SlotOf(slot)) UnlockFirstByte(s->fd);
}

std::string RecFileName(int slot) {
  Slot* s = SlotOf(slot);
  return s ? s->fileName : std::string();
}

bool RecInUse(int slot) { return SlotOf(slot) != nullptr; }

uint16_t RecLastDosError() { return g_lastDosError; }
int RecLastErrno() { return g_lastErrno; }
uint32_t RecSeekCount() { return g_seeks; }

}  // namespace korv
