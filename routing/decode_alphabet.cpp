#include "routing/decode_alphabet.h"

namespace korv {

namespace {

constexpr std::string_view kXxChars = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kBase64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte in an alphabet, -1 outside it.
struct ValueTable {
  int8_t value[256];
  constexpr explicit ValueTable(std::string_view chars) : value{} {
    for (size_t c = 0; c < 256; ++c) value[c] = -1;
    for (size_t i = 0; i < chars.size(); ++i) value[uint8_t(chars[i])] = int8_t(i);
  }
};
constexpr ValueTable kBase64Values(kBase64Chars);
constexpr ValueTable kXxValues(kXxChars);

int Base64Value(char c) { return kBase64Values.value[uint8_t(c)]; }

}  // namespace

int CharValue(Alphabet a, char c) {
  if (a == kUu) {
    if (c == ' ' || c == '`') return 0;
    return c > ' ' && c <= '_' ? c - ' ' : -1;
  }
  return kXxValues.value[uint8_t(c)];
}

std::optional<Alphabet> DetectUuXx(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const int f = int((line.size() - 1) / 4 * 3);
  const int uu = CharValue(kUu, line[0]);
  if (uu >= 0 && uu <= f && uu >= f - 2) return kUu;
  if (CharValue(kXx, line[0]) == f) return kXx;
  return std::nullopt;
}

bool DecodeUuXxLine(Alphabet a, std::string line, size_t n, uint8_t* out, std::string& bad) {
  const size_t groups = (n + 2) / 3;
  if (line.size() < 1 + 4 * groups) line += "AA";
  size_t written = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t at = 1 + 4 * g;
    const std::string_view group = std::string_view(line).substr(std::min(at, line.size()), 4);
    int v[4];
    for (size_t i = 0; i < 4; ++i) v[i] = i < group.size() ? CharValue(a, group[i]) : -1;
    if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) {
      bad = std::string(group);
      return false;
    }
    const uint8_t bytes[3] = {uint8_t(v[0] << 2 | v[1] >> 4), uint8_t((v[1] & 15) << 4 | v[2] >> 2),
                              uint8_t((v[2] & 3) << 6 | v[3])};
    for (size_t i = 0; i < 3 && written < n; ++i) out[written++] = bytes[i];
  }
  return true;
}

int DecodeBase64Group(std::string_view group, uint8_t out[3]) {
  if (group.size() != 4) return -1;
  const int pads = group[3] == '=' ? (group[2] == '=' ? 2 : 1) : 0;
  int v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 - pads; ++i)
    if ((v[i] = Base64Value(group[size_t(i)])) < 0) return -1;
  out[0] = uint8_t(v[0] << 2 | v[1] >> 4);
  out[1] = uint8_t((v[1] & 15) << 4 | v[2] >> 2);
  out[2] = uint8_t((v[2] & 3) << 6 | v[3]);
  return 3 - pads;
}

}  // namespace korv
