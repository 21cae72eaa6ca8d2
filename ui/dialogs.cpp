/*
 * Draws centred, framed boxes. A message box saves the area under it, shows the standard message
 * key help and waits for Esc. It then restores the area, the key help and the colour role. The
 * wait box saves its area but leaves restoring it to the caller, and it records its text row so
 * ProgressShow can redraw the bar there. In headless mode, message texts also go to the log
 * function when one is set.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv {

namespace {

constexpr int kMargin = 6;  // frame, two blanks either side of the text
constexpr int kMessageMinWidth = 30;
constexpr int kMessageHeight = 8;
constexpr int kWaitHeight = 5;

MessageLogFn g_log = nullptr;
int g_waitRow = 0;

std::string_view Cut(std::string_view text) {
  // Clamped at 0, so a screen narrower than the margin cuts every text to empty instead of passing
  // a negative size.
  size_t room = static_cast<size_t>(std::max(ScreenColumns() - kMargin, 0));
  return text.substr(0, room);
}

int Length(std::string_view text) { return static_cast<int>(text.size()); }

void LogWhenHeadless(std::string_view text) {
  if (g_log && ScreenHeadless() && !text.empty()) g_log(text);
}

// The box with its lines at row + 2 on; waits for Esc and takes everything back.
void ShowMessageBox(int row, std::string_view line1, std::string_view line2) {
  // At least kMessageMinWidth wide: a 10-character line gives max(16, 30) = 30.
  int width = std::max(std::max(Length(line1), Length(line2)) + kMargin, kMessageMinWidth);
  int column = (ScreenColumns() - width) / 2 + 1;
  uint8_t savedRole = ColourRole();
  AreaSave(column, row, width, kMessageHeight);
  BoxOpen(role::kMessage, frame::kSingle, column, row, width, kMessageHeight);
  WriteAt(column + 3, row + 2, line1);
  WriteAt(column + 3, row + 3, line2);
  WriteAt(column + 3, row + 5, "Press Escape to continue");
  KeyHelpSave();
  KeyHelpShow(KeyHelpStandard().message);
  while (KeyRead() != key::kEsc) {
  }
  KeyHelpRestore();
  AreaRestore();
  ColourSelect(savedRole);
}

int ProgressPercent(int32_t done, int32_t total) {
  // A total of 0 avoids the division. Otherwise the result is rounded and clamped: 1 of 3 gives
  // 33, and a done count above the total still shows 100.
  if (total == 0) return 100;
  long percent = std::lround(static_cast<double>(done) * 100.0 / static_cast<double>(total));
  return static_cast<int>(std::clamp(percent, 0L, 100L));
}

}  // namespace

void MessageLogSet(MessageLogFn fn) { g_log = fn; }

void MessageShow(std::string_view text) {
  LogWhenHeadless(text);
  ShowMessageBox(ScreenRows() / 2 - 3, Cut(text), "");
}

void MessageShowTwo(std::string_view line1, std::string_view line2) {
  LogWhenHeadless(line1);
  LogWhenHeadless(line2);
  ShowMessageBox((ScreenRows() - kMessageHeight) / 2, Cut(line1), Cut(line2));
}

void WaitBoxOpen(std::string_view text) {
  text = Cut(text);
  int width = Length(text) + kMargin;
  int row = (ScreenRows() - kWaitHeight) / 2 + 1;
  int column = (ScreenColumns() - width) / 2 + 1;
  AreaSave(column, row, width, kWaitHeight);
  BoxOpen(role::kWaitBox, frame::kSingle, column, row, width, kWaitHeight);
  WriteAt(column + 3, row + 2, text);
  g_waitRow = row + 2;
}

void ProgressShow(int column, int32_t done, int32_t total) {
  int percent = ProgressPercent(done, total);
  // One bar cell for each full ten percent: 47% fills 4 cells and leaves 6.
  int filled = percent / 10;
  std::string bar = std::string(static_cast<size_t>(filled), '\xB1') +
                    std::string(static_cast<size_t>(10 - filled), '\xB0') + " (" +
                    std::to_string(percent) + "%)";
  CellGrid& grid = ScreenGrid();
  uint8_t attribute = ColourAttributeOf(role::kWaitBox);
  // Writes straight to the grid with the wait box's attribute instead of selecting a role, so the
  // current role stays as it was.
  for (char c : bar) grid.Put(column++, g_waitRow, Cell{static_cast<uint8_t>(c), attribute});
  ScreenFlush();
}

}  // namespace korv
