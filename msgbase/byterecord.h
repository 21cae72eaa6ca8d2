// Fixed-size records of the Squish and JAM files: the record files' byte access, plus the
// NUL-padded texts these formats store.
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

template <uint32_t N>
struct ByteRecord : FixedRecord<N> {
  using FixedRecord<N>::bytes;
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
