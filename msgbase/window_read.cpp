#include "msgbase/window_read.h"

#include <algorithm>
#include <cerrno>

#include "platform/hostfile.h"

namespace korv {

const uint8_t* WindowRead::At(uint64_t offset, size_t count) {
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
