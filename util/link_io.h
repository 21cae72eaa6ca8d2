// A base file mapped for linking: links are written into it in place, a window at a time. A
// write reaches the page cache as a pwrite would, without a system call per message (small
// writes cost microseconds each, which is most of the time of a base of 100,000 messages).
#pragma once
#include <cstdint>

#include "msgbase/window_read.h"

namespace korv::util {

class LinkMap {
 public:
  // Maps the first size bytes of the open read/write file fd; false (errno set) when it cannot.
  bool Map(int fd, uint64_t size) { return map_.Map(fd, size, true); }
  // The bytes at [offset, offset + count), valid until the next call; null as MappedWindow::At.
  const uint8_t* At(uint64_t offset, uint64_t count) { return map_.At(offset, count); }
  uint64_t Size() const { return map_.Size(); }
  // Stores a dword at offset. The caller knows it differs: a page read through the map and then
  // written costs four times a page only written.
  void Put(uint64_t offset, uint32_t value);
  // A window could not be mapped (errno set then): what was asked of it was neither read nor
  // written.
  bool Failed() const { return map_.Failed(); }

 private:
  MappedWindow map_;
};

}  // namespace korv::util
