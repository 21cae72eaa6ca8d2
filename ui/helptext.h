// Marks inside a help line: a single "@" starts or ends a stretch in colour role 24, a single
// "#" one in role 25; "@@" and "##" stand for the character itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct HelpPiece {
  std::string text;
  uint8_t role;
};

// The line as it is shown: pieces of text with their colour roles, marks removed. A stretch
// without its closing mark runs to the end of the line.
std::vector<HelpPiece> HelpLinePieces(std::string_view line);
// Characters the line shows.
int HelpVisibleLength(std::string_view line);

}  // namespace korv
