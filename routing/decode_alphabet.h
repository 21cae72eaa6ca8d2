// The three alphabets of the attachment decoder and the decoding of one line or group.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

enum Alphabet : uint8_t { kUu, kXx };

// 0-63, or -1 for a character outside the alphabet (a blank is 0 in the UU alphabet).
int CharValue(Alphabet a, char c);
// The alphabet of the first data line: its length character fits the line's length.
std::optional<Alphabet> DetectUuXx(std::string_view line);
// The n bytes (at most 63) of a data line into out, which has room for 63; false with the bad
// group in bad. A line one or two characters short of its last group counts as ending in "A"s.
bool DecodeUuXxLine(Alphabet a, std::string_view line, size_t n, uint8_t* out, std::string& bad);
// Three bytes of a base64 group, fewer before "=" padding; -1 for an invalid group.
int DecodeBase64Group(std::string_view group, uint8_t out[3]);

// The whole groups of a base64 line decoded into out (room for three bytes a group and one
// more) up to and including the first padded group, or up to the first invalid one.
struct Base64Run {
  size_t bytes = 0;
  bool padded = false;                           // a group with "=" ended the run
  size_t invalidAt = std::string_view::npos;     // the offset of an invalid group that ended it
};
Base64Run DecodeBase64Groups(std::string_view line, uint8_t* out);

}  // namespace korv
