#include "msgbase/window_read.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>

#include "platform/hostfile.h"

namespace korv {

namespace {
constexpr uint64_t kMapWindow = 64 << 20;  // a multiple of any page size
}

MappedWindow::~MappedWindow() { Unmap(); }

void MappedWindow::Unmap() {
  if (bytes_) munmap(bytes_, windowSize_);
  bytes_ = nullptr;
  windowSize_ = 0;
}

bool MappedWindow::Map(int fd, uint64_t size, bool writable) {
  Unmap();
  fd_ = fd;
  size_ = size;
  writable_ = writable;
  failed_ = false;
  return size == 0 || MapAt(0, 1);  // an empty file has nothing to map
}

bool MappedWindow::MapAt(uint64_t offset, uint64_t count) {
  Unmap();
  const uint64_t start = offset / kMapWindow * kMapWindow;
  const uint64_t length = std::min(size_ - start, std::max(kMapWindow, offset + count - start));
  void* p = mmap(nullptr, length, writable_ ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd_, off_t(start));
  if (p == MAP_FAILED) {
    failed_ = true;
    return false;
  }
  bytes_ = static_cast<uint8_t*>(p);
  windowAt_ = start;
  windowSize_ = length;
  return true;
}

uint8_t* MappedWindow::At(uint64_t offset, uint64_t count) {
  if (offset > size_ || count > size_ - offset) return nullptr;
  const bool inside = bytes_ && offset >= windowAt_ && offset + count <= windowAt_ + windowSize_;
  if (!inside && !MapAt(offset, count)) return nullptr;
  return bytes_ + (offset - windowAt_);
}

WindowRead::WindowRead(int fd, uint64_t size) : fd_(fd), mapped_(true) {
  // Never past the end of the file: a page there cannot be read.
  map_.Map(fd, std::min(size, FileSize(fd)), false);
}

const uint8_t* WindowRead::At(uint64_t offset, size_t count) {
  if (mapped_) {
    const uint8_t* bytes = map_.At(offset, count);
    if (!bytes && !map_.Failed()) errno = 0;  // past the end of the file
    return bytes;
  }
  const uint64_t end = offset + count, windowEnd = windowAt_ + window_.size();
  if (offset >= windowAt_ && end <= windowEnd) return window_.data() + (offset - windowAt_);
  // Inside the window or just past it: the reads go through the file.
  const bool onward = !window_.empty() && offset >= windowAt_ && offset < windowEnd + kWindow;
  const size_t size = onward ? std::max(kWindow, count) : count;
  window_.resize(size);
  windowAt_ = offset;
  const int64_t got = PreadSome(fd_, window_.data(), size, offset);
  window_.resize(got > 0 ? size_t(got) : 0);
  if (window_.size() >= count) return window_.data();
  if (got >= 0) errno = 0;  // the file ends first
  return nullptr;
}

}  // namespace korv
