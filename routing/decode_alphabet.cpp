#include "routing/decode_alphabet.h"

#include <span>

#include "core/bytes.h"
#include "platform/sixbit.h"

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

// The UU alphabet: a blank and "`" are 0, then "!" to "_" are 1 to 63.
struct UuTable {
  int8_t value[256];
  constexpr UuTable() : value{} {
    for (size_t c = 0; c < 256; ++c) value[c] = c > ' ' && c <= '_' ? int8_t(c - ' ') : int8_t(-1);
    value[size_t(' ')] = value[size_t('`')] = 0;
  }
};
constexpr UuTable kUuValues;

const int8_t* Values(Alphabet a) { return a == kUu ? kUuValues.value : kXxValues.value; }

int Base64Value(char c) { return kBase64Values.value[uint8_t(c)]; }

// The bits of a base64 character already at their place in the three bytes of its group, the
// first byte lowest (one table per place), and bit 31 for a character outside the alphabet: a
// group is four lookups, three ORs and one little-endian store of four bytes (the fourth is
// overwritten by the next group, or lies beyond the bytes counted).
struct PlacedTable {
  uint32_t at[4][256];
  constexpr PlacedTable() : at{} {
    for (size_t place = 0; place < 4; ++place)
      for (size_t c = 0; c < 256; ++c) {
        const int v = kBase64Values.value[c];
        at[place][c] = v < 0 ? kOutside : Placed(place, uint32_t(v));
      }
  }
  static constexpr uint32_t Placed(size_t place, uint32_t v) {
    const uint32_t bits = v << (18 - 6 * place);  // in the 24 bits of the group, first byte highest
    return (bits >> 16) | (bits & 0xFF00) | (bits & 0xFF) << 16;
  }
  static constexpr uint32_t kOutside = 1u << 31;
};
constexpr PlacedTable kPlaced;

}  // namespace

int CharValue(Alphabet a, char c) { return Values(a)[uint8_t(c)]; }

std::optional<Alphabet> DetectUuXx(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const int f = int((line.size() - 1) / 4 * 3);
  const int uu = CharValue(kUu, line[0]);
  if (uu >= 0 && uu <= f && uu >= f - 2) return kUu;
  if (CharValue(kXx, line[0]) == f) return kXx;
  return std::nullopt;
}

bool DecodeUuXxLine(Alphabet a, std::string_view line, size_t n, uint8_t* out, std::string& bad) {
  const size_t groups = (n + 2) / 3;
  if (line.size() >= 1 + 4 * groups) {  // the common line: every group whole
    const int8_t* values = Values(a);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(line.data()) + 1;
    const size_t bulk = a == kUu ? UuBlocks(p, 4 * groups, out) : 0;
    p += bulk;
    uint8_t* o = out + bulk / 4 * 3;
    for (size_t g = bulk / 4; g < groups; ++g, p += 4) {
      const int v0 = values[p[0]], v1 = values[p[1]], v2 = values[p[2]], v3 = values[p[3]];
      if ((v0 | v1 | v2 | v3) < 0) {
        bad = std::string(line.substr(1 + 4 * g, 4));
        return false;
      }
      *o++ = uint8_t(v0 << 2 | v1 >> 4);
      *o++ = uint8_t((v1 & 15) << 4 | v2 >> 2);
      *o++ = uint8_t((v2 & 3) << 6 | v3);
    }
    return true;
  }
  const size_t length = line.size() < 1 + 4 * groups ? line.size() + 2 : line.size();
  auto value = [&](size_t i) { return i >= length ? -1 : CharValue(a, i < line.size() ? line[i] : 'A'); };
  size_t written = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t at = 1 + 4 * g;
    const int v[4] = {value(at), value(at + 1), value(at + 2), value(at + 3)};
    if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) {
      const std::string padded = std::string(line) + (length > line.size() ? "AA" : "");
      bad = padded.substr(std::min(at, padded.size()), 4);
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

Base64Run DecodeBase64Groups(std::string_view line, uint8_t* out) {
  Base64Run run;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(line.data());
  const uint8_t* const end = p + line.size() / 4 * 4;
  const size_t bulk = Base64Blocks(p, size_t(end - p), out);
  p += bulk;
  uint8_t* o = out + bulk / 4 * 3;
  const auto& at = kPlaced.at;
  for (; p != end; p += 4) {
    const uint32_t bits = at[0][p[0]] | at[1][p[1]] | at[2][p[2]] | at[3][p[3]];
    if (bits < PlacedTable::kOutside) {  // the common group: four characters of the alphabet
      PutDword(std::span<uint8_t>(o, 4), 0, bits);
      o += 3;
      continue;
    }
    const int n = DecodeBase64Group(std::string_view(reinterpret_cast<const char*>(p), 4), o);
    if (n < 0) {
      run.invalidAt = size_t(p - reinterpret_cast<const uint8_t*>(line.data()));
      break;
    }
    o += n;
    if (n < 3) {
      run.padded = true;
      break;
    }
  }
  run.bytes = size_t(o - out);
  return run;
}

}  // namespace korv
