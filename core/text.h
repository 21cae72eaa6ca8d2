// Text routines: numbers to text, padding and trimming, letter case. Texts are at most 255
// characters; every routine returns a new text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

inline constexpr size_t kMaxText = 255;

// Eight upper-case hexadecimal digits.
std::string HexLong(uint32_t v);
// A whole decimal number of 0..65535, digits only: anything else (empty, a blank, a sign, a
// larger number) has no value.
std::optional<uint16_t> WordValue(std::string_view digits);

std::string CharRun(int count, char c);
std::string Blanks(int count);
std::string FitRight(std::string_view text, int width);  // cut or padded to exactly width
std::string PadRight(std::string_view text, int width);  // padded, never cut
std::string PadLeftZero(std::string_view text, int width);
std::string PadLeftBlank(std::string_view text, int width);
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);

// Only the letters a-z and A-Z change.
char UpperChar(char c);
char LowerChar(char c);
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);

// Every tab becomes count blanks (not tab stops).
std::string TabsExpand(std::string_view text, int count);

}  // namespace korv
