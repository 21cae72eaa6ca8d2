/*
 * Owns the single screen state: the backend that shows the cell grid, the grid, the cursor and the
 * video mode. ScreenOpen picks a backend, empties the area, form, menu and list stacks, sizes the
 * grid, applies VIDEO, refuses a small terminal and draws the desktop. Drawing code writes only
 * into the grid, and ScreenFlush hands grid and cursor to the backend. ScreenClose clears the
 * screen and releases the backend, so ScreenOpen can be called again afterwards.
 */
#include "ui/screen.h"

#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/form_table.h"
#include "ui/menu_state.h"
#include "ui/picklist_state.h"
#include "ui/screen_backend.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv {

namespace {

constexpr uint8_t kColourMode = 3;
constexpr uint8_t kMonoMode = 7;
constexpr int kMaxCells = 255;  // one byte each for columns and rows
constexpr std::string_view kOwnerMark = "(c) Korvane 20";
constexpr std::string_view kYear = "25";

struct ScreenState {
  std::unique_ptr<ScreenBackend> backend;
  std::unique_ptr<ScreenBackend> next;  // from ScreenUseBackend
  CellGrid grid;
  CursorState cursor;
  uint8_t mode = kColourMode;
  bool colour = true;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

// Sizes above 255 are cut to 255, so a terminal 300 columns wide gives a 255-column grid.
int Clamped(int cells) { return cells > kMaxCells ? kMaxCells : cells; }

// Colour needs both a mode other than 7 and a backend that can show colours; VIDEO=7 on a colour
// terminal gives monochrome.
void Detect() {
  ScreenState& s = State();
  s.grid = CellGrid(Clamped(s.backend->Columns()), Clamped(s.backend->Rows()));
  s.colour = s.mode != kMonoMode && s.backend->HasColour();
}

// VIDEO holds a whole number; anything else is ignored.
void ApplyVideoSetting() {
  const char* value = std::getenv("VIDEO");
  if (!value || !*value) return;
  char* end = nullptr;
  long mode = std::strtol(value, &end, 10);
  // Trailing characters (as in "3x"), negative values and values above 255 leave the mode
  // unchanged; a value equal to the current mode skips re-detection.
  if (*end != '\0' || mode < 0 || mode > 255) return;
  if (mode != State().mode) VideoModeSet(static_cast<uint8_t>(mode));
}

// A terminal too small for the desktop is refused; the program ends normally.
void CheckSize() {
  ScreenState& s = State();
  // A backend that does not check size is never refused.
  if (!s.backend->ChecksSize()) return;
  const char* problem = nullptr;
  if (s.grid.Columns() < 80) problem = "Minimum of 80 columns required";
  else if (s.grid.Rows() < 25) problem = "Minimum of 25 rows required";
  if (!problem) return;
  // The backend is closed before the message is written, so the message lands on a terminal
  // already given back.
  s.backend->Close();
  s.backend.reset();
  ConsoleWrite(std::string(problem) + "\n");
  std::exit(0);
}

void DrawDesktop(std::string_view title, std::string_view version) {
  int columns = ScreenColumns();
  ColourSelect(role::kDesktop);
  FillRect(0, 0, columns, ScreenRows(), 176);
  std::string line = " " + std::string(title) + " v" + std::string(version);
  WriteAtColour(1, 1, role::kTitle, FitRight(line, columns));
  std::string owner = std::string(kOwnerMark) + std::string(kYear);
  // The mark is right-aligned on row 1, over the end of the title line, in the title colour
  // selected by the call just before.
  WriteAt(columns - static_cast<int>(owner.size()), 1, owner);
}

}  // namespace

void ScreenUseBackend(std::unique_ptr<ScreenBackend> backend) { State().next = std::move(backend); }

void ScreenOpen(std::string_view title, std::string_view version) {
  // Any screen still open is closed first, so reopening does not leak the old backend.
  ScreenClose();
  ScreenState& s = State();
  // A backend given to ScreenUseBackend is used for one open only; later opens fall back to the
  // host's backend.
  s.backend = s.next ? std::move(s.next) : HostBackendOpen();
  s.mode = s.backend->HasColour() ? kColourMode : kMonoMode;
  AreaStackClear();
  form::FormStackClear();
  menu::MenuStackClear();
  picklist::ListStackClear();
  // Detect must run before CheckSize, because VideoModeSet re-detects only when VIDEO actually
  // changes the mode.
  Detect();
  ApplyVideoSetting();
  CheckSize();
  CursorHide();
  DrawDesktop(title, version);
}

void ScreenClose() {
  ScreenState& s = State();
  if (!s.backend) return;
  ColourSelect(role::kScreenExit);
  FillRect(0, 0, ScreenColumns(), ScreenRows(), ' ');
  CursorShow();
  // Flushed before Close so the terminal shows the cleared screen and a visible cursor when it is
  // given back.
  ScreenFlush();
  s.backend->Close();
  s.backend.reset();
  s.grid = CellGrid();
}

ScreenBackend* ScreenBackendCurrent() { return State().backend.get(); }
bool ScreenHeadless() { return State().backend && State().backend->Headless(); }

void VideoModeSet(uint8_t mode) {
  ScreenState& s = State();
  s.mode = mode;
  if (s.backend) Detect();
}

bool ScreenIsColour() { return State().colour; }
int ScreenColumns() { return State().grid.Columns(); }
int ScreenRows() { return State().grid.Rows(); }
CellGrid& ScreenGrid() { return State().grid; }

void ScreenFlush() {
  ScreenState& s = State();
  if (s.backend) s.backend->Show(s.grid, s.cursor);
}

void ScreenBell() {
  if (ScreenBackend* backend = State().backend.get()) backend->Bell();
}

void CursorShow() { State().cursor.visible = true; }
void CursorHide() { State().cursor.visible = false; }
bool CursorVisible() { return State().cursor.visible; }

void CursorGoto(int column, int row) {
  State().cursor.column = column;
  State().cursor.row = row;
}

}  // namespace korv
