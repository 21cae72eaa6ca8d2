// A base file mapped for linking: links are written into it in place. A write reaches the page
// cache as a pwrite would, without a system call per message (small writes cost microseconds
// each, which is most of the time of a base of 100,000 messages). Only a window of the file is
// mapped at a time, so a base of any size holds little memory.
#pragma once
#include <cstdint>

namespace korv::util {

class LinkMap {
 public:
  LinkMap() = default;
  ~LinkMap();
  LinkMap(const LinkMap&) = delete;
  LinkMap& operator=(const LinkMap&) = delete;

  // Maps (the start of) the first size bytes of the open read/write file fd; false (errno set)
  // when it cannot. The caller holds the base's lock, so nobody shortens the file meanwhile.
  bool Map(int fd, uint64_t size);
  // Stores a dword at offset, inside the first size bytes. The caller knows it differs: a page
  // read through the map and then written costs four times a page only written.
  void Put(uint64_t offset, uint32_t value);
  // A window could not be mapped (errno set then): what was asked of it was not written.
  bool Failed() const { return failed_; }

 private:
  bool MapWindow(uint64_t offset, uint64_t count);
  void Unmap();

  int fd_ = -1;
  uint64_t size_ = 0;
  uint8_t* bytes_ = nullptr;
  uint64_t windowAt_ = 0, windowSize_ = 0;
  bool failed_ = false;
};

}  // namespace korv::util
