// Language lines and text templates with their macros.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/msgtext_lines.h"

namespace korv {

// No language file is loaded by these tools: every key reads
// "*** Error: cannot find language line <key>".
std::string LanguageLine(uint16_t key);
// The key's text with the first "@1@", "@2@" and "@3@" replaced by the texts given.
std::string LanguageLineWith(uint16_t key, std::initializer_list<std::string_view> values);
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values);

inline constexpr size_t kMacroCount = 16;
// The values of FIRSTUSERNAME, LASTUSERNAME, USERNAME, SUBJECT, PASSWORD, DATE, TIME,
// FROMADDRESS, TOADDRESS, TOUSERNAME, SYSOP, SYSOPFIRST, AREANAME, PID, VERSION, WEEKDAY.
const std::array<std::string, kMacroCount>& TemplateMacroValues();
// Sets the 16 values (at most 50 characters each) from the current message.
void SetTemplateMacros();

// One pass from left to right: "@NAME@" of a macro becomes its value, any other text between
// "@" signs stays. A value is never looked at again, so it cannot expand itself.
std::string ExpandMacros(std::string_view line);

// The file in TXTS below the system directory, or as given when the name holds a separator.
std::string TemplatePath(std::string_view fileName);
// Appends the expanded lines of the template to list; false when it cannot be opened.
bool LoadTemplate(LineList& list, std::string_view fileName);

}  // namespace korv
