// The screen: opening and closing it, its size and display kind, the video mode, the cursor.
#pragma once
#include <cstdint>
#include <string_view>

#include "ui/cellgrid.h"

namespace korv {

// Opens the screen on the host's backend (or the one given to ScreenUseBackend), applies
// VIDEO, checks the size, hides the cursor and draws the desktop and the title line.
// A terminal smaller than 80 x 25 ends the program with a message and exit code 0.
void ScreenOpen(std::string_view title, std::string_view version);
// Clears the screen and gives the terminal back. Safe to call more than once.
void ScreenClose();
// No terminal: nothing is drawn and every key read is Esc.
bool ScreenHeadless();

// Mode 7 selects the monochrome attributes; any other mode the kind the display can show.
void VideoModeSet(uint8_t mode);
bool ScreenIsColour();

int ScreenColumns();
int ScreenRows();
// The cells every drawing operation writes into.
CellGrid& ScreenGrid();
// Shows the changed cells; done before every key wait and by ProgressShow.
void ScreenFlush();
// Rings the terminal's bell.
void ScreenBell();

void CursorShow();
void CursorHide();
bool CursorVisible();
void CursorGoto(int column, int row);

}  // namespace korv
