/*
 * Sizes large buffers against free memory and copies byte ranges between open file descriptors in
 * bounded chunks.
 */
#include "runtime/memguard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/hostfile.h"
#include "platform/memory.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

namespace {
constexpr uint64_t kReserve = 10000;
constexpr int64_t kCopyChunk = 65000;
}  // namespace

bool CalcMaxAllowedMem(uint32_t& size, uint32_t minimum, uint32_t wanted) {
  uint64_t free = FreeMemoryBytes();
  if (free < kReserve) {
    LogTimed("WARNING: Free memory below critical limit in CalcMaxAllowedMem !!");
    return false;
  }
  // For example, 50000 bytes free and 65000 wanted give a size of 40000, enough for a minimum of
  // 32000; size is set even when the result is false.
  size = static_cast<uint32_t>(std::min<uint64_t>(wanted, free - kReserve));
  return size >= minimum;
}

bool CopyFileBlocks(int source, int target, int64_t position, int64_t count) {
  auto fail = [](uint8_t code) {
    ReportDosError(code, "Fatal error copying file blocks");
    return false;
  };
  // lseek returns the new offset, so any other value counts as a failure.
  if (lseek(source, position, SEEK_SET) != position) return fail(DosErrorFromErrno(errno));
  // Never larger than one chunk; a count of 0 gives an empty buffer, no loop and true.
  std::vector<char> buffer(static_cast<size_t>(std::min(count, kCopyChunk)));
  while (count > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(count, kCopyChunk));
    long got = ReadFull(source, buffer.data(), want);
    if (got < 0) return fail(DosErrorFromErrno(errno, IoDirection::Read));
    // The source ending before count is a read fault: stop instead of looping on it.
    if (got == 0) return fail(100);
    if (!WriteAll(target, buffer.data(), static_cast<size_t>(got)))
      return fail(DosErrorFromErrno(errno, IoDirection::Write));
    // Subtracts what was actually read, so a short read is followed by another.
    count -= got;
  }
  return true;
}

}  // namespace korv
