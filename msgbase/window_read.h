// Reads of a base file at offsets that mostly follow each other (frames along a chain, headers
// in index order, texts to copy), served from a window read ahead. A read far from the window
// reads only what it asks for, so a walk that jumps around reads no more than it needs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace korv {

class WindowRead {
 public:
  static constexpr size_t kWindow = 256 << 10;
  explicit WindowRead(int fd) : fd_(fd) {}
  // The count bytes at offset, valid until the next call; null when they cannot all be read
  // (errno set, or 0 when the file ends first).
  const uint8_t* At(uint64_t offset, size_t count);

 private:
  int fd_;
  // Grown, never shrunk, never cleared: a read fills only what it gets, and only that is handed out.
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  size_t held_ = 0;  // the bytes of the window in it
  uint64_t windowAt_ = 0;
};

}  // namespace korv
