// Message boxes (closed with Esc), the "please wait" box and its progress bar.
#pragma once
#include <cstdint>
#include <string_view>

namespace korv {

// Where the text of a message box goes when there is no terminal to show it (the log).
using MessageLogFn = void (*)(std::string_view text);
void MessageLogSet(MessageLogFn fn);

// Texts longer than the screen allows are cut.
void MessageShow(std::string_view text);
void MessageShowTwo(std::string_view line1, std::string_view line2);

// Opens the box; the caller removes it with AreaRestore.
void WaitBoxOpen(std::string_view text);
// Rewrites the bar (ten cells) and " (percent%)" at column on the wait box's text row. A total
// of 0 counts as done; the percentage stays within 0-100.
void ProgressShow(int column, int32_t done, int32_t total);

}  // namespace korv
