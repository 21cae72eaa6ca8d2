// Fixed-size records of the Squish and JAM files: the bytes as read, with little-endian access
// at explicit offsets, so bytes no field names are written back exactly as they were.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "msgbase/msgheader.h"
#include "core/bytes.h"

namespace korv {

template <size_t N>
struct ByteRecord {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> bytes{};

  uint16_t Word(uint32_t off) const { return GetWord(bytes, off); }
  void SetWord(uint32_t off, uint16_t v) { PutWord(bytes, off, v); }
  uint32_t Dword(uint32_t off) const { return GetDword(bytes, off); }
  void SetDword(uint32_t off, uint32_t v) { PutDword(bytes, off, v); }
  // A text padded with NULs: up to its first NUL, or the whole field when it has none.
  std::string Text(ZTextField f) const {
    auto first = bytes.begin() + f.offset, last = first + f.width;
    return std::string(first, std::find(first, last, uint8_t{0}));
  }
  // Stores a text cut to the field (no NUL when it fills it); the rest of the field is zeroed.
  void SetText(ZTextField f, std::string_view s) {
    s = s.substr(0, f.width);
    std::fill_n(bytes.begin() + f.offset, f.width, uint8_t{0});
    std::copy(s.begin(), s.end(), bytes.begin() + f.offset);
  }
};

}  // namespace korv
