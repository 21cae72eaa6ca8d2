// The menu stack shared by the menu's set-up and its run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korv::menu {

struct Menu {
  int column = 0, row = 0;
  int width = 0;  // the widest entry or the title, with their blanks, plus the frame
  std::string title;                 // with a blank on either side
  std::vector<std::string> entries;  // " " + text + " ", padded to width - 2
  int current = 1;
  uint16_t topic = 0;
  bool open = false;

  int Height() const { return static_cast<int>(entries.size()) + 4; }
};

// Null when no menu is open.
Menu* Current();
// The entry rows and the title in the inactive or active frame.
void DrawFrame(const Menu& m, bool active);
void DrawEntries(const Menu& m);

// ScreenOpen starts without menus.
void MenuStackClear();

}  // namespace korv::menu
