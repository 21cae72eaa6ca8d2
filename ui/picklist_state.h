// The list stack shared by the list's modules: items, window and cursor of every open list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korv::picklist {

struct Item {
  uint16_t key = 0;
  std::string text;
  bool tagged = false;
};

struct Window {
  int column = 0, row = 0, width = 0, height = 0;
  bool operator==(const Window&) const = default;
};

struct List {
  std::vector<Item> items;
  int tagged = 0;
  uint16_t topic = 0;
  std::string title;
  uint8_t placement = 0;
  int requestedColumn = 0, requestedRow = 0;
  int largestWidth = 4, largestHeight = 5;
  Window window;  // as last shown
  bool shown = false;
  int longest = 0;
  int top = 0;        // items above the window
  int cursorRow = 1;  // within the window, from 1
  int offset = 0;     // leading characters hidden
  int refused = 0;    // items refused for lack of memory

  int Count() const { return static_cast<int>(items.size()); }
  int Rows() const { return window.height - 4; }
  int Cursor() const { return top + cursorRow - 1; }
  // Null for an empty list.
  Item* CurrentItem() { return Cursor() >= 0 && Cursor() < Count() ? &items[static_cast<size_t>(Cursor())] : nullptr; }
};

bool IsInfo(uint16_t key);

// Null when there is no such list.
List* Current();
List* Below();
// The item's position, or -1.
int Find(const List& l, uint16_t key);
void LongestRecompute(List& l);

// The window the list gets when it is shown next, from its items and placement.
Window Layout(const List& l);
// Shows the whole window; an open window whose size or place changed is moved.
void Show(List& l, bool active);
// The frame, the title and the items; inactive: the cursor row in the window colour.
void Redraw(List& l, bool active);

void TagByArgument(List& l, bool tag);

// ScreenOpen starts without lists.
void ListStackClear();

}  // namespace korv::picklist
