// Failure reporting shared by every program: DOS errors in one wording, the fatal exit, the
// memory guard, the block copier and the crash report.
#pragma once
#include <cstdint>
#include <string_view>

namespace korv {

// Logs text + " (dos=" + code + suffix + ")". Codes 4 (no handles) and 101 (disk full) end
// the program through FatalExit instead.
void ReportDosError(uint8_t code, std::string_view text);

// Shuts the screen down, prints text and an empty line, ends with exit code 2.
[[noreturn]] void FatalExit(std::string_view text);

// The screen's shutdown, run by FatalExit and the crash report before they print.
using ScreenShutdownFn = void (*)();
void SetScreenShutdown(ScreenShutdownFn fn);
void ShutdownScreen();

// Whether a buffer of at least minimum (ideally wanted) bytes may be taken; size receives
// what may be used. Logs a warning and returns false when free memory is critically low.
bool CalcMaxAllowedMem(uint32_t& size, uint32_t minimum, uint32_t wanted);

// Copies count bytes from position of source to the current position of target. False on
// any read or write error or when the source ends early (reported through ReportDosError).
bool CopyFileBlocks(int source, int target, int64_t position, int64_t count);

// Multitaskers: none is found on this host; the time slice is given up only when one was.
void DetectMultitasker();
uint8_t MultitaskerKind();
const char* MultitaskerName();
void GiveUpTimeSlice();

// Installs the crash report for fatal signals and uncaught exceptions.
void InstallCrashHandler(std::string_view product, std::string_view version);

}  // namespace korv
