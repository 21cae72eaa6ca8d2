/*
 * Parses typed numbers that may have a sign and a "$" hexadecimal prefix, and rejects any value
 * outside the given range. It also wraps the FTN address check in a field callback, which reports
 * problems in a message box.
 */
#include "ui/fieldcheck.h"

#include "core/text.h"
#include "ui/dialogs.h"

namespace korv {

namespace {

// Far beyond any field's range, and far from overflowing.
constexpr int64_t kCeiling = int64_t{1} << 40;

// 16 or more for a character that is no digit at all.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  char upper = UpperChar(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return 16;
}

}  // namespace

bool NumberRead(std::string_view text, int64_t min, int64_t max, int64_t& out) {
  // Leading blanks are skipped but trailing ones are not: "12 " fails because a blank reads as 16,
  // which is no digit in either radix.
  size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  int radix = 10;
  if (at < text.size() && text[at] == '$') radix = 16, ++at;
  if (at == text.size()) return false;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    int digit = DigitValue(text[at]);
    if (digit >= radix) return false;
    value = value * radix + digit;
    // Checked after each digit, so the value never exceeds 2^40 before it is multiplied by at most
    // 16, and it cannot overflow int64.
    if (value > kCeiling) return false;
  }
  if (negative) value = -value;
  if (value < min || value > max) return false;
  out = value;
  return true;
}

bool FieldCheckNumber(std::string& value) {
  int64_t number = 0;
  if (!NumberRead(Trim(value), 0, 65535, number)) return false;
  value = FitRight(std::to_string(number), 5);
  return true;
}

FieldCheck FieldCheckAddress(std::string name, FtnAddress* parsed) {
  return [name = std::move(name), parsed](std::string& value) {
    const std::string text = Trim(value).empty() ? "0" : Trim(value);
    if (std::string problem = FtnAddressProblem(name, text); !problem.empty()) {
      MessageShow(problem);
      return false;
    }
    const FtnAddress a = FtnStrToAddr(text);
    if (parsed) *parsed = a;
    const size_t width = value.size();
    value = FtnAddrToStr(a);
    // Padded back to the earlier width so the field keeps its length; a longer canonical form is
    // kept whole.
    if (value.size() < width) value.resize(width, ' ');
    return true;
  };
}

}  // namespace korv
