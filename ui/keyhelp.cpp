/*
 * Draws key-help bars on the screen's last row cell by cell, switching colour role on the markup
 * characters. It saves and restores that row through the saved-area stack.
 */
#include "ui/keyhelp.h"

#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace korv {

namespace {

// 24 and 25 are the up and down arrows of the PC character set.
const std::string kArrows = "\x18\x19";

}  // namespace

KeyHelpBars& KeyHelpStandard() {
  // The bars are built once on first use and returned by reference, so a program's changes to them
  // last; the strings follow the struct's member order.
  static KeyHelpBars bars{
      " ^F1 Help  ^Esc Return  ^" + kArrows + " Select  ^Enter Accept",
      " ^F1 Help  ^Esc~,^F10 Return  ^" + kArrows + " Select  ^Enter Edit",
      " ^F1 Help  ^Esc Restore old  ^Enter Accept  ^Ctrl+End Clear to end-of-line",
      " ^F1 Help  ^Esc Return  ^" + kArrows + " Select  ^Enter Accept  ^F5,6,7 (Un)tag (all)",
      " ^F1 Help  ^Esc Return  ^" + kArrows + " Select  ^Enter Accept",
      " ^Esc Continue",
      " ^Esc Leave Help",
  };
  return bars;
}

void KeyHelpSave() { AreaSave(1, ScreenRows(), ScreenColumns(), 1); }
void KeyHelpRestore() { AreaRestore(); }

void KeyHelpShow(std::string_view text) {
  CellGrid& grid = ScreenGrid();
  int row = ScreenRows();
  int column = 1;
  uint8_t current = role::kHelpBarText;
  for (char c : text) {
    if (c == '^') current = role::kHelpBarKey;
    else if (c == '~') current = role::kHelpBarText;
    else if (c == '`') current = role::kHelpBarAlarm;
    if (c == '^' || c == '~' || c == '`') continue;
    // Because a blank resets the colour, only "Esc" and "F10" show in the key colour in
    // "^Esc~,^F10", and the markup characters take no cell.
    if (c == ' ') current = role::kHelpBarText;
    grid.Put(column++, row, Cell{static_cast<uint8_t>(c), ColourAttributeOf(current)});
  }
  for (; column <= grid.Columns(); ++column)
    grid.Put(column, row, Cell{' ', ColourAttributeOf(role::kHelpBarText)});
}

}  // namespace korv
