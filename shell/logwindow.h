// The log window at the bottom of the screen: a frame across the full width whose text rows
// scroll up, showing every line written to the log.
#pragma once

namespace korv {

// Draws the window with `height` text rows above the key-help row and routes log lines to it.
void LogWindowOpen(int height);
// Stops showing log lines in the window (the frame stays until the screen closes).
void LogWindowOff();

}  // namespace korv
