// The setup text: its lines, sections and values, read into CP437 and written as UTF-8. Knows no
// records; what a section or a field means is decided by the modules above it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korv::confedit {

// The first line of every setup text, and the section that ends it (a file cut short lacks it).
inline constexpr char kSetupFirstLine[] = "# Korvane setup 1";
inline constexpr char kSetupEnd[] = "[end]";

// "Key = value, value": the values as CP437 texts, quotes and escapes resolved.
struct SetupEntry {
  int line = 0;
  std::string key;
  std::vector<std::string> values;
};

// "[kind name]" or "[kind name delete]", then its entries.
struct SetupSection {
  int line = 0;
  std::string kind;
  std::vector<std::string> names;  // what follows the kind: none (config), or one
  bool remove = false;
  std::vector<SetupEntry> entries;
};

struct SetupProblem {
  int line = 0;  // 0: the file as a whole
  std::string text;
};

// The sections of a setup text; false with the first problem.
bool SetupRead(std::string_view utf8, std::vector<SetupSection>& sections, SetupProblem& problem);

// One value as written: bare when it has no blank, comma, quote or control character, else
// quoted with \" \\ and \xNN escapes. CP437 goes out as UTF-8.
std::string SetupToken(std::string_view cp437);
// Values joined by ", ".
std::string SetupTokens(const std::vector<std::string>& values);
// "Key = values\n"; "Key =\n" for no value.
std::string SetupLine(std::string_view key, const std::vector<std::string>& values);
// "[kind name]\n", " delete" before the bracket when the record goes.
std::string SetupHeader(std::string_view kind, const std::vector<std::string>& names, bool remove = false);

}  // namespace korv::confedit
