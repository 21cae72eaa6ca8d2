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
  std::string Text(ZTextField f) const { return std::string(TextView(f)); }
  // The same, viewed in place: valid as long as the record.
  std::string_view TextView(ZTextField f) const {
    const char* first = reinterpret_cast<const char*>(bytes.data()) + f.offset;
    return std::string_view(first, std::find(first, first + f.width, '\0') - first);
  }
  // Stores a text cut to the field (no NUL when it fills it); the rest of the field is zeroed.
  void SetText(ZTextField f, std::string_view s) {
    s = s.substr(0, f.width);
    std::fill_n(bytes.begin() + f.offset, f.width, uint8_t{0});
    std::copy(s.begin(), s.end(), bytes.begin() + f.offset);
  }
};

}  // namespace korv
