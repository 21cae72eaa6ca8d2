#include "ui/backend_terminal.h"

#include <signal.h>

#include <curses.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "ui/terminal_draw.h"
#include "ui/terminal_keys.h"
#include "ui/terminal_restore.h"

namespace korv {

namespace {

constexpr int kEscDelayMs = 50;

// The terminal shows Unicode when the locale's character set is UTF-8. A UTF-8 setting
// whose locale is not installed falls back to the built-in UTF-8 locale.
bool UseTerminalLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 && ConsoleIsUtf8())
    std::setlocale(LC_CTYPE, "C.UTF-8");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

class TerminalBackend final : public ScreenBackend {
 public:
  ~TerminalBackend() override { Close(); }
  bool Open();

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  bool HasColour() const override { return TerminalHasColour(); }
  bool ChecksSize() const override { return true; }
  bool Headless() const override { return false; }
  void Show(const CellGrid& grid, const CursorState& cursor) override;
  KeyPress ReadKey() override;
  bool KeyWaiting() override;
  void Bell() override { beep(); }
  void Close() override;

 private:
  void Repaint();
  void PlaceCursor();

  SCREEN* screen_ = nullptr;
  int columns_ = 0;
  int rows_ = 0;
  CellGrid shown_;
  CursorState cursor_;
  std::optional<KeyPress> pending_;
  int failedReads_ = 0;  // waiting reads that failed in a row
};

bool TerminalBackend::Open() {
  bool utf8 = UseTerminalLocale();
  TerminalRestorePrepare();
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) return false;
  set_term(screen_);
  raw();
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  if (!std::getenv("ESCDELAY")) set_escdelay(kEscDelayMs);
  TerminalDrawInit(utf8);
  TerminalKeysBind(utf8);
  TerminalRestoreArm();
  columns_ = COLS;
  rows_ = LINES;
  return true;
}

void TerminalBackend::Close() {
  if (!screen_) return;
  TerminalRestoreDisarm();
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
}

void TerminalBackend::PlaceCursor() {
  if (cursor_.visible) move(cursor_.row - 1, cursor_.column - 1);
  curs_set(cursor_.visible ? 1 : 0);
}

void TerminalBackend::Show(const CellGrid& grid, const CursorState& cursor) {
  bool whole = grid.Columns() != shown_.Columns() || grid.Rows() != shown_.Rows();
  for (int row = 1; row <= grid.Rows(); ++row)
    for (int column = 1; column <= grid.Columns(); ++column) {
      Cell cell = grid.At(column, row);
      if (whole || cell != shown_.At(column, row)) TerminalDrawCell(column - 1, row - 1, cell);
    }
  shown_ = grid;
  cursor_ = cursor;
  PlaceCursor();
  refresh();
}

// After the terminal changed size: everything again, as far as it fits.
void TerminalBackend::Repaint() {
  clear();
  for (int row = 1; row <= shown_.Rows(); ++row)
    for (int column = 1; column <= shown_.Columns(); ++column)
      TerminalDrawCell(column - 1, row - 1, shown_.At(column, row));
  PlaceCursor();
  refresh();
}

KeyPress TerminalBackend::ReadKey() {
  if (pending_) return *std::exchange(pending_, std::nullopt);
  for (;;) {
    TerminalInput input = TerminalKeyNext(true);
    if (input.kind == TerminalInput::kKey) {
      failedReads_ = 0;
      return input.key;
    }
    if (input.kind == TerminalInput::kResize) {
      Repaint();
      continue;
    }
    // A waiting read that fails again and again: the terminal is gone. A menu would answer
    // Esc with Esc forever, so the program ends as it does when the line hangs up.
    if (++failedReads_ >= 100) raise(SIGHUP);
    return KeyPress{key::kEsc, 27};
  }
}

bool TerminalBackend::KeyWaiting() {
  while (!pending_) {
    TerminalInput input = TerminalKeyNext(false);
    if (input.kind == TerminalInput::kNothing) return false;
    if (input.kind == TerminalInput::kResize) Repaint();
    else pending_ = input.key;
  }
  return true;
}

}  // namespace

std::unique_ptr<ScreenBackend> TerminalBackendOpen() {
  auto backend = std::make_unique<TerminalBackend>();
  if (!backend->Open()) return nullptr;
  return backend;
}

}  // namespace korv
