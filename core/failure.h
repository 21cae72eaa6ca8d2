// Failure reporting shared by every program: DOS errors in one wording, the fatal exit and
// the crash report.
#pragma once
#include <cstdint>
#include <string_view>

namespace korv {

// Logs text + " (dos=" + code + suffix + ")". Codes 4 (no handles) and 101 (disk full) end
// the program through FatalExit instead.
void ReportDosError(uint8_t code, std::string_view text);

// Shuts the screen down, prints text and an empty line, ends with exit code 2.
[[noreturn]] void FatalExit(std::string_view text);

// The screen's shutdown, run by FatalExit before it prints.
using ScreenShutdownFn = void (*)();
void SetScreenShutdown(ScreenShutdownFn fn);
void ShutdownScreen();

}  // namespace korv
