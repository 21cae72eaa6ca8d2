/*
 * Show stores the grid and cursor and counts flushes. ReadKey records the shown grid for each
 * read, then returns the next scripted key or Esc.
 */
#include "ui/backend_scripted.h"

namespace korv {

void ScriptedBackend::Show(const CellGrid& grid, const CursorState& cursor) {
  shown_ = grid;
  cursor_ = cursor;
  ++flushes_;
}

KeyPress ScriptedBackend::ReadKey() {
  ++keysRead_;
  seen_.push_back(shown_);
  if (keys_.empty()) return KeyPress{key::kEsc, 27};
  KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace korv
