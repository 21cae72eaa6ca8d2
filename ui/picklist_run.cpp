// Running a list: moving, scrolling sideways, searching, tagging and choosing.
#include <algorithm>
#include <string>

#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/picklist.h"
#include "ui/picklist_state.h"
#include "ui/screen.h"
#include "core/text.h"

namespace korv {

namespace picklist {

namespace {

// Sideways: how far the longest item can scroll and still fill the window.
int OffsetLimit(const List& l) { return std::max(l.longest - (l.window.width - 3), 0); }

// The bar moves within the window; on its top row the list scrolls instead.
void Up(List& l) {
  if (l.cursorRow > 1) --l.cursorRow;
  else if (l.top > 0) --l.top;
}

void Down(List& l) {
  // The bar stops on the last item even when the window has free rows below it.
  if (l.cursorRow < l.Rows()) {
    if (l.Cursor() + 1 < l.Count()) ++l.cursorRow;
  } else if (l.top < l.Count() - l.cursorRow) {
    ++l.top;
  }
}

// Alt+PgUp and Alt+PgDn: to the nearest tagged item; none leaves the cursor where it was.
void ToTagged(List& l, bool forward) {
  // The position is saved so it can be restored when no tagged item lies in that direction.
  const int top = l.top, row = l.cursorRow;
  for (;;) {
    int before = l.Cursor();
    forward ? Down(l) : Up(l);
    // A move that left the cursor unchanged means the end of the list was reached.
    if (l.Cursor() == before) break;
    if (l.CurrentItem()->tagged) return;
  }
  l.top = top;
  l.cursorRow = row;
}

bool Move(List& l, uint8_t code) {
  int rows = l.Rows();
  switch (code) {
    case key::kLeft: l.offset = std::max(l.offset - 1, 0); break;
    // Ctrl+Left and Ctrl+Right shift the text by one window of text, width - 3 cells.
    case key::kCtrlLeft: l.offset = std::max(l.offset - (l.window.width - 3), 0); break;
    case key::kRight: if (l.offset < OffsetLimit(l)) ++l.offset; break;
    case key::kCtrlRight: l.offset = std::min(l.offset + (l.window.width - 3), OffsetLimit(l)); break;
    case key::kHome: l.offset = 0; break;
    case key::kEnd: l.offset = OffsetLimit(l); break;
    case key::kUp: Up(l); break;
    case key::kDown: Down(l); break;
    case key::kPgUp:
      // The first PgUp goes to the top row; the next one pages up.
      if (l.cursorRow > 1) l.cursorRow = 1;
      else l.top = std::max(l.top - rows, 0);
      break;
    case key::kPgDn:
      if (l.cursorRow < rows) l.cursorRow = std::min(rows, l.Count() - l.top);
      else l.top = std::max(std::min(l.top + l.cursorRow, l.Count() - l.cursorRow), l.top);
      break;
    case key::kCtrlHome: case key::kCtrlPgUp: l.top = 0, l.cursorRow = 1; break;
    case key::kCtrlEnd: case key::kCtrlPgDn:
      // Ctrl+End puts the last item on the bottom row, or on row Count when the list is shorter.
      l.cursorRow = std::min(rows, l.Count());
      l.top = std::max(l.Count() - rows, 0);
      break;
    case key::kAltPgUp: ToTagged(l, false), l.offset = 0; break;
    case key::kAltPgDn: ToTagged(l, true), l.offset = 0; break;
    // Returning false lets Handle try the key as something other than a move.
    default: return false;
  }
  return true;
}

// From the first item on, the first one whose text starts with the prefix (in capitals).
// Without one the position stays, the last letter goes again and the bell rings; so does an
// empty prefix.
void Search(List& l, std::string& prefix) {
  auto starts = [&](const Item& item) {
    if (item.text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (UpperChar(item.text[i]) != prefix[i]) return false;
    return true;
  };
  auto found = prefix.empty() ? l.items.end() : std::find_if(l.items.begin(), l.items.end(), starts);
  if (found == l.items.end()) {
    // The letter that broke the match is dropped, so the next letter typed is tried after the last
    // matching prefix.
    if (!prefix.empty()) prefix.pop_back();
    ScreenBell();
    return;
  }
  int index = static_cast<int>(found - l.items.begin());
  // The found item goes on its own row when it fits, else on the bottom row: index 30 with 10 rows
  // gives cursorRow 10 and top 21.
  l.cursorRow = std::min(index + 1, l.Rows());
  l.top = index - (l.cursorRow - 1);
}

void ToggleTag(List& l) {
  Item* item = l.CurrentItem();
  // Information rows are never tagged, so they never enter the tagged count.
  if (!item || IsInfo(item->key)) return;
  item->tagged = !item->tagged;
  l.tagged += item->tagged ? 1 : -1;
}

enum class Outcome { Stay, Leave };

Outcome Handle(List& l, std::string& prefix, KeyPress k, bool noTagging, const KeySet& exitKeys) {
  // Printable characters are handled first, so they always search and never reach the exit set.
  if (k.code == 0 && k.character >= 32 && k.character <= 126) {
    prefix.push_back(UpperChar(static_cast<char>(k.character)));
    Search(l, prefix);
    return Outcome::Stay;
  }
  if (k.code == key::kBackspace) {
    // Backspace on an empty prefix searches with the empty prefix, which rings the bell.
    if (!prefix.empty()) prefix.pop_back();
    Search(l, prefix);
    return Outcome::Stay;
  }
  if (k.code == key::kEnter) {
    const Item* item = l.CurrentItem();
    // Enter on an information row or on an empty list keeps the run going.
    return item && !IsInfo(item->key) ? Outcome::Leave : Outcome::Stay;
  }
  if (k.code == key::kEsc) return Outcome::Leave;
  if (Move(l, k.code)) {
    prefix.clear();
    return Outcome::Stay;
  }
  if (k.code == key::kF1 && l.topic != 0) {
    HelpShow(l.topic);
    return Outcome::Stay;
  }
  // With tagging off, F5-F7 fall through to the exit-set check below.
  if (!noTagging && (k.code == key::kF5 || k.code == key::kF6 || k.code == key::kF7)) {
    prefix.clear();
    // Moving down after each toggle lets repeated F5 presses tag a run of items.
    if (k.code == key::kF5) ToggleTag(l), Down(l);
    else TagByArgument(l, k.code == key::kF6);
    return Outcome::Stay;
  }
  return exitKeys.Has(k.code) ? Outcome::Leave : Outcome::Stay;
}

// While letters are typed the cursor stands after them, the line scrolled to show it.
void PlaceCursor(List& l, const std::string& prefix) {
  int length = static_cast<int>(prefix.size());
  if (length == 0) return CursorHide();
  // This keeps the typed letters visible: width 20 and 18 letters give offset 3.
  if (length > l.window.width - 5) l.offset = length - (l.window.width - 5);
  CursorGoto(l.window.column + 2 + length - l.offset, l.window.row + 2 + l.cursorRow);
  CursorShow();
}

}  // namespace

}  // namespace picklist

uint16_t ListRun(bool noTagging, const KeySet& exitKeys) {
  picklist::List* current = picklist::Current();
  if (!current) return kListNone;
  picklist::List& l = *current;
  // The total shown is the items kept plus those refused.
  if (l.refused > 0)
    MessageShowTwo("There was not enough memory to show all the " + std::to_string(l.Count() + l.refused) +
                       " items for this list.",
                   "You will only see the first " + std::to_string(l.Count()) + " items.");
  picklist::Show(l, true);
  KeyHelpSave();
  KeyHelpShow(noTagging ? KeyHelpStandard().list : KeyHelpStandard().listTagging);
  std::string prefix;
  for (picklist::Outcome outcome = picklist::Outcome::Stay; outcome == picklist::Outcome::Stay;) {
    // PlaceCursor may change the offset, so it must run before Redraw draws the rows.
    picklist::PlaceCursor(l, prefix);
    picklist::Redraw(l, true);
    KeyRead();
    // The key is taken from KeyCurrentCode after KeyRead, not from KeyRead's own return value.
    outcome = picklist::Handle(l, prefix, {KeyCurrentCode(), KeyCurrentChar()}, noTagging, exitKeys);
  }
  CursorHide();
  // The list stays on screen, drawn as inactive, until ListClose restores the area under it.
  picklist::Redraw(l, false);
  KeyHelpRestore();
  const picklist::Item* item = l.CurrentItem();
  // With no current item, as in an empty list, the result is kListNone.
  return item ? item->key : kListNone;
}

}  // namespace korv
