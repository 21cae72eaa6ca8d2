#include "util/link_io.h"

#include <sys/mman.h>

#include "core/bytes.h"

namespace korv::util {

LinkMap::~LinkMap() {
  if (bytes_) munmap(bytes_, size_);
}

bool LinkMap::Map(int fd, uint64_t size) {
  if (size == 0) return true;  // nothing to read or link
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return false;
  bytes_ = static_cast<uint8_t*>(p);
  size_ = size;
  return true;
}

std::span<uint8_t> LinkMap::At(uint64_t offset, uint64_t count) {
  if (offset > size_ || count > size_ - offset) return {};
  return {bytes_ + offset, count};
}

bool LinkMap::Put(uint64_t offset, uint32_t value) {
  std::span<uint8_t> b = At(offset, 4);
  if (b.empty() || GetDword(b, 0) == value) return false;
  PutDword(b, 0, value);
  return true;
}

}  // namespace korv::util
