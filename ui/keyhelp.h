// The key-help bar on the bottom row. Markup: "^" switches to the key colour, "~" back to the
// text colour, "`" to the alarm colour; a blank always returns to the text colour.
#pragma once
#include <string>
#include <string_view>

namespace korv {

// The standard bars; programs may replace them.
struct KeyHelpBars {
  std::string menu;
  std::string form;
  std::string fieldEdit;
  std::string listTagging;
  std::string list;
  std::string message;
  std::string help;
};
KeyHelpBars& KeyHelpStandard();

// Saves the bottom row on the saved-area stack; KeyHelpRestore takes it back.
void KeyHelpSave();
// Draws the bar, cut at the screen width, and fills the rest of the row in the text colour.
void KeyHelpShow(std::string_view text);
void KeyHelpRestore();

}  // namespace korv
