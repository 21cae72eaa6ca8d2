// The list window: its size and place, the frame with the counts, and the item rows with
// their scroll marks and the cursor bar.
#include <algorithm>
#include <string>

#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/picklist.h"
#include "ui/picklist_state.h"
#include "ui/write.h"

namespace korv::picklist {

namespace {

constexpr char kMarkUp = '\x1E', kMarkDown = '\x1F', kScrolledLeft = '\x11', kMore = '\x10';

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// "(" + number + ") " after the opening text.
std::string Bracketed(const char* open, int number) {
  std::string text = open;
  text += std::to_string(number);
  text += ") ";
  return text;
}

// The frame's line from column + 1 to the corner: the item count, the tagged count in its
// own colour, then the line again; all cut to the frame's width.
void DrawCounts(const List& l, bool active) {
  const Window& w = l.window;
  uint8_t frameRole = active ? role::kFrameActive : role::kFrameInactive;
  size_t room = static_cast<size_t>(w.width - 2);
  std::string count = Bracketed(" (", l.Count()).substr(0, room);
  room -= count.size();
  std::string tagged = l.tagged > 0 ? Bracketed("(", l.tagged).substr(0, room) : "";
  room -= tagged.size();
  WriteAtColour(w.column + 1, w.row, frameRole, count);
  WriteTextColour(active ? role::kTagged : role::kFrameInactive, tagged);
  WriteTextColour(frameRole, std::string(room, static_cast<char>(FrameChar(frame::kHorizontal))));
}

void DrawFrame(const List& l, bool active) {
  const Window& w = l.window;
  FrameStyleSelect(frame::kDouble);
  if (active) BoxFrameActive(w.column, w.row, w.width, w.height);
  else BoxFrameInactive(w.column, w.row, w.width, w.height);
  WriteAt(w.column, w.row + 2, FrameSeparator(w.width));
  std::string title = l.title.substr(0, static_cast<size_t>(w.width - 2));
  WriteAt(w.column + w.width / 2 - Length(title) / 2, w.row + 1, title);
  DrawCounts(l, active);
}

char Mark(const List& l, int row) {
  if (row == 1 && l.top > 0) return kMarkUp;
  if (row == l.Rows() && l.top + row < l.Count()) return kMarkDown;
  return '\xB3';
}

// The item's text from the offset in width - 3 cells; cut off text ends in a mark.
std::string Shown(const List& l, const Item& item) {
  int room = l.window.width - 3;
  std::string_view text(item.text);
  text = text.substr(std::min(static_cast<size_t>(l.offset), text.size()));
  if (static_cast<int>(text.size()) > room) return std::string(text.substr(0, static_cast<size_t>(room - 1))) + kMore;
  return std::string(text) + std::string(static_cast<size_t>(room) - text.size(), ' ');
}

uint8_t ItemRole(const Item& item) {
  if (IsInfo(item.key)) return role::kItemLocked;
  return item.tagged ? role::kTagged : role::kItem;
}

void DrawItems(List& l, bool active) {
  const Window& w = l.window;
  if (l.Count() == 0) {
    ColourSelect(role::kMessage);
    FillRect(w.column, w.row + 2, w.width - 2, l.Rows(), 'X');
    return;
  }
  for (int row = 1; row <= l.Rows(); ++row) {
    int index = l.top + row - 1;
    WriteAtColour(w.column + 1, w.row + 2 + row, role::kItem, std::string(1, Mark(l, row)));
    if (index >= l.Count()) {
      WriteText(std::string(static_cast<size_t>(w.width - 3), ' '));
      continue;
    }
    const Item& item = l.items[static_cast<size_t>(index)];
    WriteTextColour(ItemRole(item), Shown(l, item));
  }
  const Item* current = l.CurrentItem();
  int barRow = w.row + 2 + l.cursorRow;
  uint8_t bar = !active ? role::kWindow : current && current->tagged ? role::kCursorTagged : role::kFieldCurrent;
  Recolour(w.column + 2, barRow, w.width - 3, bar);
  if (l.offset > 0) WriteAtColour(w.column + 2, barRow, bar, std::string(1, kScrolledLeft));
}

// The top index never leaves room below the last item, and the cursor stays on an item
// inside the window even after the list shrank or the window got smaller.
void Normalise(List& l) {
  int rows = l.Rows(), lastTop = std::max(l.Count() - rows, 0);
  if (l.top > lastTop) l.top = lastTop;
  if (l.cursorRow > rows) {
    l.top = std::min(l.top + l.cursorRow - rows, lastTop);
    l.cursorRow = rows;
  }
  if (l.top + l.cursorRow > l.Count()) l.cursorRow = l.Count() - l.top;
  l.top = std::max(l.top, 0);
  l.cursorRow = std::max(l.cursorRow, 1);
}

}  // namespace

Window Layout(const List& l) {
  Window w;
  w.width = l.title.empty() ? 4 : Length(l.title) + 4;
  w.width = std::min(std::max(w.width, l.longest + 4), l.largestWidth);
  w.height = std::min(l.largestHeight, l.Count() + 4);
  bool right = l.placement == kListTopRight || l.placement == kListBottomRight;
  bool bottom = l.placement == kListBottomLeft || l.placement == kListBottomRight;
  w.column = right ? l.requestedColumn - w.width + 1 : l.requestedColumn;
  w.row = bottom ? l.requestedRow - w.height + 1 : l.requestedRow;
  return w;
}

void Show(List& l, bool active) {
  Window w = Layout(l);
  if (l.shown && !(w == l.window)) {
    AreaRestore();
    l.shown = false;
  }
  if (!l.shown) AreaSave(w.column, w.row, w.width, w.height);
  l.shown = true;
  l.window = w;
  Normalise(l);
  ColourSelect(role::kWindow);
  FillRect(w.column, w.row, w.width - 2, w.height - 2, ' ');
  Redraw(l, active);
}

void Redraw(List& l, bool active) {
  DrawFrame(l, active);
  DrawItems(l, active);
}

}  // namespace korv::picklist
