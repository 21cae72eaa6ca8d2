/*
 * Writes link dwords into a file through a shared read/write mapping of one window at a time, so
 * stores land in the file itself. Map maps the first window; Put remaps when a dword falls outside
 * the current one, and Unmap runs before every remap and in the destructor.
 */
#include "util/link_io.h"

#include <sys/mman.h>

#include <algorithm>
#include <span>

#include "core/bytes.h"

namespace korv::util {

namespace {
constexpr uint64_t kWindow = 64 << 20;  // a multiple of any page size
}

LinkMap::~LinkMap() { Unmap(); }

void LinkMap::Unmap() {
  if (bytes_) munmap(bytes_, windowSize_);
  bytes_ = nullptr;
  windowSize_ = 0;
}

bool LinkMap::Map(int fd, uint64_t size) {
  Unmap();
  fd_ = fd;
  size_ = size;
  failed_ = false;
  // A zero size maps nothing and still succeeds.
  return size == 0 || MapWindow(0, 1);  // an empty file has nothing to link
}

bool LinkMap::MapWindow(uint64_t offset, uint64_t count) {
  Unmap();
  // Windows start at multiples of kWindow; a write needing more than kWindow bytes past start
  // lengthens the window, and length never passes the end of the file.
  const uint64_t start = offset / kWindow * kWindow;
  const uint64_t length = std::min(size_ - start, std::max(kWindow, offset + count - start));
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(start));
  if (p == MAP_FAILED) {
    failed_ = true;
    return false;
  }
  bytes_ = static_cast<uint8_t*>(p);
  windowAt_ = start;
  windowSize_ = length;
  return true;
}

void LinkMap::Put(uint64_t offset, uint32_t value) {
  // Compared before subtracting, so size_ - offset cannot wrap.
  if (offset > size_ || size_ - offset < 4) return;
  const bool inside = bytes_ && offset >= windowAt_ && offset + 4 <= windowAt_ + windowSize_;
  // A failed remap sets failed_ and the value is dropped.
  if (!inside && !MapWindow(offset, 4)) return;
  PutDword(std::span<uint8_t>(bytes_ + (offset - windowAt_), 4), 0, value);
}

}  // namespace korv::util
