// The PC character set (code page 437) at the edges: terminal, console and keyboard.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// The Unicode character shown for a CP437 byte, with the PC glyphs for 1-31 and 127; 0 is blank.
char32_t Cp437ToUnicode(uint8_t code);
// The CP437 byte of a Unicode character, or -1 when the code page has none.
int UnicodeToCp437(char32_t ch);

std::string Cp437ToUtf8(std::string_view cp437);
// Appends one Unicode character as UTF-8.
void AppendUtf8(std::string& out, char32_t ch);

// True when the locale's character set is UTF-8 (decided once, from LC_ALL, LC_CTYPE, LANG).
bool ConsoleIsUtf8();
// Writes CP437 text to standard output: as UTF-8 on a UTF-8 locale, raw bytes otherwise.
// Control characters (bell, line ends) pass unchanged.
void ConsoleWrite(std::string_view cp437);

}  // namespace korv
