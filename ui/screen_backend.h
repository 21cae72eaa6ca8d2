// What shows the cell grid and delivers keys: a terminal, nothing (headless), or a test script.
#pragma once
#include <memory>

#include "ui/cellgrid.h"
#include "ui/keys.h"

namespace korv {

struct CursorState {
  bool visible = false;
  int column = 1;
  int row = 1;
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;

  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // Colours can be shown; otherwise the monochrome attributes are used.
  virtual bool HasColour() const = 0;
  // A real screen must have room for 80 x 25 cells; batch runs have no size to check.
  virtual bool ChecksSize() const = 0;
  virtual bool Headless() const = 0;

  // Brings the display up to date with the grid and the cursor.
  virtual void Show(const CellGrid& grid, const CursorState& cursor) = 0;
  virtual KeyPress ReadKey() = 0;
  // True when a key can be read at once; the key stays for ReadKey.
  virtual bool KeyWaiting() = 0;
  // A refused key or a search that found nothing.
  virtual void Bell() = 0;
  // Gives the display back; called once, before the backend is destroyed.
  virtual void Close() = 0;
};

// The next ScreenOpen uses this backend instead of choosing one for the host.
void ScreenUseBackend(std::unique_ptr<ScreenBackend> backend);

// The backend of the open screen, or null.
ScreenBackend* ScreenBackendCurrent();

// Standard input and output are terminals and TERM is set and not "dumb". Whether TERM names
// a known terminal shows only when the screen opens (ScreenHeadless).
bool HostHasTerminal();

// The backend for this host: the terminal when standard input and output are terminals and
// TERM names a known terminal (not "dumb"), otherwise headless.
std::unique_ptr<ScreenBackend> HostBackendOpen();

}  // namespace korv
