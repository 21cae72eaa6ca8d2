/*
 * Builds and shows menus kept on a function-local stack, where every call acts on the top menu. A
 * caller pushes a menu with MenuCreate, sets its help topic, appends entries with MenuAdd, and
 * then calls MenuOpen, which saves the screen area and draws the frame and the centred title.
 * MenuRun then picks an entry. MenuClose restores the saved area only if the menu was opened, then
 * pops it. MenuYesNo runs that whole sequence for a two-entry menu.
 */
#include "ui/menu.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/menu_state.h"
#include "ui/screen.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv {

namespace menu {

namespace {

std::vector<Menu>& Stack() {
  static std::vector<Menu> stack;
  return stack;
}

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// A title or entry as stored: a blank on either side.
std::string Blanked(std::string_view text) {
  std::string stored(text.size() + 2, ' ');
  stored.replace(1, text.size(), text);
  return stored;
}

}  // namespace

// The pointer points into the vector, so a later MenuCreate that reallocates leaves a pointer
// taken earlier dangling.
Menu* Current() { return Stack().empty() ? nullptr : &Stack().back(); }

void MenuStackClear() { Stack().clear(); }

void DrawFrame(const Menu& m, bool active) {
  FrameStyleSelect(frame::kDouble);
  if (active) BoxFrameActive(m.column, m.row, m.width, m.Height());
  else BoxFrameInactive(m.column, m.row, m.width, m.Height());
  WriteAt(m.column, m.row + 2, FrameSeparator(m.width));
}

void DrawEntries(const Menu& m) {
  ColourSelect(role::kItem);
  // Entry i sits on row + 3 + i, below the top border, the title row and the separator, which is
  // why Height adds 4.
  for (size_t i = 0; i < m.entries.size(); ++i) WriteAt(m.column + 1, m.row + 3 + static_cast<int>(i), m.entries[i]);
}

}  // namespace menu

using menu::Menu;

void MenuCreate(int column, int row, std::string_view title) {
  Menu m;
  m.column = column;
  m.row = row;
  m.title = menu::Blanked(title);
  // A title of "Hi" is stored as " Hi " (4 cells), giving width 6 with the frame.
  m.width = static_cast<int>(m.title.size()) + 2;
  menu::Stack().push_back(std::move(m));
}

void MenuHelpSet(uint16_t topic) {
  if (Menu* m = menu::Current()) m->topic = topic;
}

void MenuAdd(std::string_view text) {
  Menu* m = menu::Current();
  // The cap keeps every MenuRun result, at most 129 + 126 = 255, within a byte.
  if (!m || static_cast<int>(m->entries.size()) >= kMenuMaxEntries) return;
  std::string entry = menu::Blanked(text);
  m->width = std::max(m->width, menu::Length(entry) + 2);
  m->entries.push_back(entry);
  // The width may just have grown, so every entry, not only the new one, is padded again; this
  // lets the bar colour the full row.
  for (std::string& e : m->entries) e = PadRight(e, m->width - 2);
}

void MenuOpen() {
  Menu* m = menu::Current();
  if (!m) return;
  // With 25 rows and two entries (height 6), the row becomes 12 - 3 = 9.
  if (m->row == kMenuCentred) m->row = ScreenRows() / 2 - m->Height() / 2;
  AreaSave(m->column, m->row, m->width, m->Height());
  BoxOpen(role::kFrameActive, frame::kDouble, m->column, m->row, m->width, m->Height());
  menu::DrawFrame(*m, true);
  ColourSelect(role::kFrameActive);
  FillRect(m->column, m->row, m->width - 2, 1, ' ');
  // Width 10 with a four-character stored title puts the title at column + (10 - 4 - 2) / 2 + 1 =
  // column + 3.
  WriteAt(m->column + (m->width - menu::Length(m->title) - 2) / 2 + 1, m->row + 1, m->title);
  m->open = true;
}

void MenuClose() {
  Menu* m = menu::Current();
  if (!m) return;
  // A menu that was never opened saved no area, so none is restored.
  if (m->open) AreaRestore();
  menu::Stack().pop_back();
}

int MenuYesNo(int column, int row, std::string_view question, uint16_t topic) {
  MenuCreate(column, row, question);
  MenuHelpSet(topic);
  MenuAdd("Yes");
  MenuAdd("No");
  MenuOpen();
  int result = MenuRun();
  MenuClose();
  return result;
}

int AskYesNo(std::string_view question, uint16_t topic) {
  // "Delete?" (7 characters) gives column 40 - 3 = 37.
  return MenuYesNo(40 - static_cast<int>(question.size()) / 2, 10, question, topic);
}

}  // namespace korv
