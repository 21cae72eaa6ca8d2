// Files of older versions, written by the rules of their own layout, for the upgrade tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace korv::test {

// A record of an older version: zero bytes with values put at that version's offsets.
class OldRecord {
 public:
  explicit OldRecord(size_t size) : bytes_(size, 0) {}
  OldRecord& Byte(size_t off, uint8_t v) {
    bytes_.at(off) = v;
    return *this;
  }
  OldRecord& Word(size_t off, uint16_t v) { return Byte(off, uint8_t(v)).Byte(off + 1, uint8_t(v >> 8)); }
  OldRecord& Dword(size_t off, uint32_t v) { return Word(off, uint16_t(v)).Word(off + 2, uint16_t(v >> 16)); }
  OldRecord& Text(size_t off, const std::string& s) {
    Byte(off, uint8_t(s.size()));
    std::memcpy(&bytes_.at(off + 1), s.data(), s.size());
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A record file: the header text padded with 0x1A, a spare byte, the records, and extra bytes.
inline std::string OldFile(const std::string& header, const std::vector<OldRecord>& records,
                           const std::string& tail = "") {
  std::string f(26, '\x1A');
  f[0] = char(header.size());
  f.replace(1, header.size(), header);
  f[25] = 0;
  for (const OldRecord& r : records) f.append(reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size());
  return f + tail;
}

}  // namespace korv::test
