// Menus: a framed window with a title and a few entries, chosen with the arrow keys, Enter,
// or by typing the start of an entry. Menus nest on a stack; the top one is the current one.
#pragma once
#include <cstdint>
#include <string_view>

namespace korv {

inline constexpr int kMenuCentred = 255;  // as the row: centred vertically when opened
inline constexpr int kMenuEsc = 9;        // MenuRun's result for Esc
inline constexpr int kMenuFirst = 130;    // the first entry; entry n gives 129 + n
inline constexpr int kMenuMaxEntries = 126;

// Pushes an empty menu, not yet shown.
void MenuCreate(int column, int row, std::string_view title);
void MenuHelpSet(uint16_t topic);
// Appends an entry to the current menu, widening it for a longer text. Entries beyond
// kMenuMaxEntries are ignored, so every result fits a byte.
void MenuAdd(std::string_view text);
void MenuOpen();
// Lets the user choose: kMenuEsc, or 129 + the entry number. May be run again while open.
int MenuRun();
// Restores the screen under the menu and pops it.
void MenuClose();

// A Yes/No menu at column, row with the question as its title: 130 Yes, 131 No, 9 Esc.
int MenuYesNo(int column, int row, std::string_view question, uint16_t topic = 0);
// The same, centred on the question near the top of the screen.
int AskYesNo(std::string_view question, uint16_t topic);

}  // namespace korv
