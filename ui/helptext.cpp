/*
 * Splits a help line into coloured pieces by scanning for "@" and "#" marks, with Append merging
 * neighbouring pieces of the same role.
 */
#include "ui/helptext.h"

#include "ui/colours.h"

namespace korv {

namespace {

bool IsMark(char c) { return c == '@' || c == '#'; }

void Append(std::vector<HelpPiece>& pieces, std::string_view text, uint8_t role) {
  if (text.empty()) return;
  if (!pieces.empty() && pieces.back().role == role) pieces.back().text += text;
  else pieces.push_back({std::string(text), role});
}

}  // namespace

std::vector<HelpPiece> HelpLinePieces(std::string_view line) {
  std::vector<HelpPiece> pieces;
  size_t at = 0;
  while (at < line.size()) {
    size_t mark = at;
    while (mark < line.size() && !IsMark(line[mark])) ++mark;
    Append(pieces, line.substr(at, mark - at), role::kHelpWindow);
    if (mark == line.size()) break;
    char c = line[mark];
    // A doubled mark stays as one literal character in window colour, and Append joins it to the
    // text around it, so "a@@b" gives the single piece "a@b".
    if (mark + 1 < line.size() && line[mark + 1] == c) {
      Append(pieces, line.substr(mark, 1), role::kHelpWindow);
      at = mark + 2;
      continue;
    }
    // For "x#abc" no closing mark is found, so "abc" goes to role kHelpHash and at moves past the
    // end.
    size_t close = line.find(c, mark + 1);
    if (close == std::string_view::npos) close = line.size();
    Append(pieces, line.substr(mark + 1, close - mark - 1), c == '@' ? role::kHelpAt : role::kHelpHash);
    at = close + 1;
  }
  return pieces;
}

int HelpVisibleLength(std::string_view line) {
  size_t length = 0;
  for (const HelpPiece& piece : HelpLinePieces(line)) length += piece.text.size();
  return static_cast<int>(length);
}

}  // namespace korv
