// Byte layouts of stored records: little-endian numbers and length-prefixed texts at fixed
// offsets. Every record type codes its layout once with these.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korv {

// A text[max] field: a length byte followed by max bytes of room.
struct TextField {
  uint32_t offset;
  uint8_t max;
  constexpr uint32_t width() const { return uint32_t{max} + 1; }
};

inline uint8_t GetByte(std::span<const uint8_t> rec, uint32_t off) { return rec[off]; }
inline void PutByte(std::span<uint8_t> rec, uint32_t off, uint8_t v) { rec[off] = v; }

inline uint16_t GetWord(std::span<const uint8_t> rec, uint32_t off) {
  return static_cast<uint16_t>(rec[off] | (rec[off + 1] << 8));
}
inline void PutWord(std::span<uint8_t> rec, uint32_t off, uint16_t v) {
  rec[off] = static_cast<uint8_t>(v);
  rec[off + 1] = static_cast<uint8_t>(v >> 8);
}

inline uint32_t GetDword(std::span<const uint8_t> rec, uint32_t off) {
  return uint32_t{rec[off]} | (uint32_t{rec[off + 1]} << 8) | (uint32_t{rec[off + 2]} << 16) |
         (uint32_t{rec[off + 3]} << 24);
}
inline void PutDword(std::span<uint8_t> rec, uint32_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) rec[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline int32_t GetLong(std::span<const uint8_t> rec, uint32_t off) {
  return static_cast<int32_t>(GetDword(rec, off));
}
inline void PutLong(std::span<uint8_t> rec, uint32_t off, int32_t v) {
  PutDword(rec, off, static_cast<uint32_t>(v));
}

// The stored text; a length byte above the field's room is read as the room.
inline std::string GetText(std::span<const uint8_t> rec, TextField f) {
  uint8_t len = rec[f.offset];
  if (len > f.max) len = f.max;
  return std::string(reinterpret_cast<const char*>(rec.data() + f.offset + 1), len);
}
// Stores a text cut to the field's room; the bytes after the new end stay as they were.
inline void PutText(std::span<uint8_t> rec, TextField f, std::string_view s) {
  if (s.size() > f.max) s = s.substr(0, f.max);
  rec[f.offset] = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) rec[f.offset + 1 + i] = static_cast<uint8_t>(s[i]);
}

// A record of N bytes with typed access at the offsets its layout names. Bytes no field names,
// and bytes after a text's end, stay exactly as read.
template <uint32_t N>
class FixedRecord {
 public:
  static constexpr uint32_t kSize = N;
  std::array<uint8_t, N> bytes{};

  std::span<uint8_t> Span() { return bytes; }
  std::span<const uint8_t> Span() const { return bytes; }
  std::string Text(TextField f) const { return GetText(bytes, f); }
  void SetText(TextField f, std::string_view s) { PutText(bytes, f, s); }
  uint8_t Byte(uint32_t off) const { return bytes[off]; }
  void SetByte(uint32_t off, uint8_t v) { bytes[off] = v; }
  uint16_t Word(uint32_t off) const { return GetWord(bytes, off); }
  void SetWord(uint32_t off, uint16_t v) { PutWord(bytes, off, v); }
  uint32_t Dword(uint32_t off) const { return GetDword(bytes, off); }
  void SetDword(uint32_t off, uint32_t v) { PutDword(bytes, off, v); }
  int32_t Long(uint32_t off) const { return GetLong(bytes, off); }
  void SetLong(uint32_t off, int32_t v) { PutLong(bytes, off, v); }
};

}  // namespace korv
