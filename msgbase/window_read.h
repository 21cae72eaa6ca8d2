// Reads of a base file at offsets that mostly follow each other (frames along a chain, headers
// in index order, texts to copy), served from a window read ahead. A read far from the window
// reads only what it asks for, so a walk that jumps around reads no more than it needs.
//
// A walk that maps the file anyway (to write links into it) reads through a mapped window
// instead, which costs about half a read, as pages are mapped rather than copied.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korv {

// A window of an open file mapped into memory, moved along as asked; only the window is
// resident, so a file of any size holds little memory. The caller holds the base's lock, so
// nobody shortens the file meanwhile.
class MappedWindow {
 public:
  MappedWindow() = default;
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // Maps (the start of) the first size bytes of fd; false (errno set) when it cannot.
  bool Map(int fd, uint64_t size, bool writable);
  // The bytes at [offset, offset + count), valid until the next call; null when they do not all
  // lie in the first size bytes, or when their window cannot be mapped (Failed() then).
  uint8_t* At(uint64_t offset, uint64_t count);
  uint64_t Size() const { return size_; }
  bool Failed() const { return failed_; }

 private:
  bool MapAt(uint64_t offset, uint64_t count);
  void Unmap();

  int fd_ = -1;
  uint64_t size_ = 0;
  bool writable_ = false;
  uint8_t* bytes_ = nullptr;
  uint64_t windowAt_ = 0, windowSize_ = 0;
  bool failed_ = false;
};

class WindowRead {
 public:
  static constexpr size_t kWindow = 256 << 10;
  // Reads fd.
  explicit WindowRead(int fd) : fd_(fd) {}
  // Maps the first size bytes of fd.
  WindowRead(int fd, uint64_t size);
  // The count bytes at offset, valid until the next call; null when they cannot all be read
  // (errno set, or 0 when the file ends first).
  const uint8_t* At(uint64_t offset, size_t count);

 private:
  int fd_;
  std::vector<uint8_t> window_;
  uint64_t windowAt_ = 0;
  bool mapped_ = false;
  MappedWindow map_;
};

}  // namespace korv
