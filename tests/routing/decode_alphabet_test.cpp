// The line decoders against a literal one group at a time: every byte value at every place of a
// line, so a fast path that takes whole blocks at once must stop and report exactly where the
// plain reading does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "routing/decode_alphabet.h"

namespace korv {
namespace {

// The position of each character in this string is its 6-bit value.
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The bytes decoded, whether a pad ended the line, and the offset of the first bad group, or npos
// when there is none. The defaulted == lets whole results compare at once.
struct Decoded {
  std::string bytes;
  bool padded = false;
  size_t invalidAt = std::string_view::npos;
  bool operator==(const Decoded&) const = default;
};

// Reads only complete groups of four, so characters left over past a multiple of four are ignored.
// A bad character stops the line with invalidAt set to the start of its group, keeping the bytes
// decoded before it, and a padded group ends the line.
Decoded LiteralBase64(std::string_view line) {
  Decoded d;
  for (size_t at = 0; at + 4 <= line.size(); at += 4) {
    const std::string_view g = line.substr(at, 4);
    // "=" in the last place means one pad, and "=" in the third place as well means two.
    const size_t pads = g[3] != '=' ? 0 : g[2] == '=' ? 2 : 1;
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
      // Pad positions add zero bits, and find returns npos for any character outside the alphabet.
      const size_t v = i < 4 - pads ? kBase64.find(g[i]) : 0;
      if (v == std::string_view::npos) {
        d.invalidAt = at;
        return d;
      }
      bits = bits << 6 | uint32_t(v);
    }
    // Shifts of 16, 8 and 0 pick the three bytes out of the 24-bit value, for example two bytes
    // from a one-pad group.
    for (size_t i = 0; i < 3 - pads; ++i) d.bytes += char(bits >> (16 - 8 * i));
    if (pads != 0) {
      d.padded = true;
      break;
    }
  }
  return d;
}

Decoded FastBase64(std::string_view line) {
  // Three bytes for each full group, plus one more.
  std::vector<uint8_t> out(line.size() / 4 * 3 + 1);
  const Base64Run run = DecodeBase64Groups(line, out.data());
  return {std::string(out.begin(), out.begin() + ptrdiff_t(run.bytes)), run.padded, run.invalidAt};
}

// Space and backtick both read as 0, '!' to '_' read as 1 to 63, and anything else gives -1.
int LiteralUu(char c) { return c == ' ' || c == '`' ? 0 : c > ' ' && c <= '_' ? c - ' ' : -1; }

// A whole data line: the n bytes, or the first group holding a character outside the alphabet.
std::string LiteralUuLine(std::string_view line, size_t n) {
  std::string bytes;
  // Starts past the length character and decodes whole groups until it has at least n bytes, then
  // trims the excess.
  for (size_t at = 1; bytes.size() < n; at += 4) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
      const int v = LiteralUu(line[at + i]);
      // Uses the same "bad " plus group text form as FastUuLine, so the two results compare
      // directly.
      if (v < 0) return "bad " + std::string(line.substr(at, 4));
      bits = bits << 6 | uint32_t(v);
    }
    for (size_t i = 0; i < 3; ++i) bytes += char(bits >> (16 - 8 * i));
  }
  return bytes.substr(0, n);
}

std::string FastUuLine(std::string_view line, size_t n) {
  uint8_t out[63];
  std::string bad;
  if (!DecodeUuXxLine(kUu, line, n, out, bad)) return "bad " + bad;
  return std::string(out, out + n);
}

std::string RandomText(std::mt19937& rng, size_t length, std::string_view alphabet) {
  std::string s;
  for (size_t i = 0; i < length; ++i) s += alphabet[rng() % alphabet.size()];
  return s;
}

// First every length from 0 to 100 of valid text, then each of the 256 byte values at every place
// of a 76-character line.
TEST(DecodeAlphabet, Base64LinesOfEveryLengthAndEveryByteAtEveryPlace) {
  std::mt19937 rng(7);
  for (size_t length = 0; length <= 100; ++length) {
    const std::string line = RandomText(rng, length, kBase64);
    ASSERT_EQ(FastBase64(line), LiteralBase64(line)) << line;
  }
  const std::string line = RandomText(rng, 76, kBase64);
  for (size_t at = 0; at < line.size(); ++at)
    for (int byte = 0; byte < 256; ++byte) {
      std::string changed = line;
      changed[at] = char(byte);
      ASSERT_EQ(FastBase64(changed), LiteralBase64(changed)) << "byte " << byte << " at " << at;
    }
}

TEST(DecodeAlphabet, UuLinesOfEveryLengthAndEveryByteAtEveryPlace) {
  std::string alphabet;
  for (char c = ' '; c <= '`'; ++c) alphabet += c;
  std::mt19937 rng(9);
  for (size_t n = 1; n <= 63; ++n) {
    // The length character is ' ' + n, followed by enough groups for n bytes; n = 4 takes 2
    // groups, or 8 characters.
    const std::string line = char(' ' + n) + RandomText(rng, (n + 2) / 3 * 4, alphabet);
    ASSERT_EQ(FastUuLine(line, n), LiteralUuLine(line, n)) << line;
  }
  // 'M' is ' ' + 45, and 60 characters are 15 groups, or exactly 45 bytes.
  const std::string line = "M" + RandomText(rng, 60, alphabet);
  for (size_t at = 1; at < line.size(); ++at)
    for (int byte = 0; byte < 256; ++byte) {
      std::string changed = line;
      changed[at] = char(byte);
      ASSERT_EQ(FastUuLine(changed, 45), LiteralUuLine(changed, 45)) << "byte " << byte << " at " << at;
    }
}

}  // namespace
}  // namespace korv
