// A one-line counter on standard error that rewrites itself, for runs without a screen. It is
// shown only when standard error is a terminal that standard output is not (the log lines would
// run into it there); to a file, a pipe or cron nothing is written.
#pragma once
#include <string_view>

namespace korv {

// Whether the counter would be shown.
bool StatusLineWanted();
// Replaces the line with text (cut to the terminal's width).
void StatusLineShow(std::string_view text);
// Removes the line, leaving the cursor at the start of an empty line.
void StatusLineClear();

}  // namespace korv
