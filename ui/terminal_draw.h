// Cell output of the terminal backend: CP437 characters as Unicode (or line-drawing and ASCII
// stand-ins without a UTF-8 locale) and DOS attributes as colour pairs.
#pragma once
#include "ui/cellgrid.h"

namespace korv {

// Run once the terminal is open.
void TerminalDrawInit(bool utf8);
bool TerminalHasColour();
// Draws one cell at a 0-based position; cells beyond the terminal are dropped.
void TerminalDrawCell(int x, int y, Cell cell);

}  // namespace korv
