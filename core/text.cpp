/*
 * Pads, cuts, trims, converts and formats text for fixed-width fields; every width argument is
 * clamped to 0..kMaxText first, and case changes touch only ASCII letters.
 */
#include "core/text.h"

#include <utility>

namespace korv {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Hex(uint32_t v, int digits) {
  std::string out(static_cast<size_t>(digits), '0');
  // Fills digits from the right, four bits each; any bits above the requested digits are dropped.
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kHexDigits[v & 15];
  return out;
}

// Negative widths count as zero, and widths above kMaxText count as kMaxText.
size_t Width(int width) { return width <= 0 ? 0 : width > int(kMaxText) ? kMaxText : size_t(width); }

}  // namespace

std::string HexLong(uint32_t v) { return Hex(v, 8); }

std::optional<uint16_t> WordValue(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint32_t(c - '0');
    // Checked after every digit, so a long digit run cannot overflow v; signs and blanks are
    // refused.
    if (v > 65535) return std::nullopt;
  }
  return uint16_t(v);
}

std::string CharRun(int count, char c) { return std::string(Width(count), c); }
std::string Blanks(int count) { return CharRun(count, ' '); }

// Always exactly the clamped width: FitRight("abcdef", 4) gives "abcd" and FitRight("ab", 4) gives
// "ab  ".
std::string FitRight(std::string_view text, int width) {
  size_t w = Width(width);
  std::string out(text.substr(0, w));
  out.resize(w, ' ');
  return out;
}

std::string PadRight(std::string_view text, int width) {
  // Only pads; a longer text is kept whole.
  std::string out(text);
  if (out.size() < Width(width)) out.resize(Width(width), ' ');
  return out;
}

std::string PadLeftZero(std::string_view text, int width) {
  size_t w = Width(width);
  // A text at or above the width is returned uncut; PadLeftZero("7", 3) gives "007".
  return text.size() >= w ? std::string(text) : std::string(w - text.size(), '0') + std::string(text);
}

std::string PadLeftBlank(std::string_view text, int width) {
  size_t w = Width(width);
  return text.size() >= w ? std::string(text) : std::string(w - text.size(), ' ') + std::string(text);
}

std::string TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string TrimLeft(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

std::string TabsExpand(std::string_view text, int count) {
  std::string out;
  for (char c : text) {
    // Each tab becomes count blanks, clamped like any width, and the whole result is then cut to
    // kMaxText.
    if (c == '\t') out += Blanks(count);
    else out += c;
  }
  if (out.size() > kMaxText) out.resize(kMaxText);
  return out;
}


}  // namespace korv
