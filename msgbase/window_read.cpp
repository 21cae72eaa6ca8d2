#include "msgbase/window_read.h"

#include <algorithm>
#include <cerrno>

#include "platform/hostfile.h"

namespace korv {

const uint8_t* WindowRead::At(uint64_t offset, size_t count) {
  const uint64_t end = offset + count, windowEnd = windowAt_ + held_;
  if (offset >= windowAt_ && end <= windowEnd) return buffer_.get() + (offset - windowAt_);
  // Inside the window or just past it: the reads go through the file.
  const bool onward = held_ != 0 && offset >= windowAt_ && offset < windowEnd + kWindow;
  const size_t size = onward ? std::max(kWindow, count) : count;
  if (capacity_ < size) {
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    capacity_ = size;
  }
  windowAt_ = offset;
  const int64_t got = PreadSome(fd_, buffer_.get(), size, offset);
  held_ = got > 0 ? size_t(got) : 0;
  if (held_ >= count) return buffer_.get();
  if (got >= 0) errno = 0;  // the file ends first
  return nullptr;
}

}  // namespace korv
