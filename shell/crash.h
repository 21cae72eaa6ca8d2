// The crash report of the interactive programs: fatal signals, uncaught exceptions and run-time
// I/O errors end in the report on the screen and in the log.
#pragma once
#include <string_view>

namespace korv {

// Installs the crash report for fatal signals, uncaught exceptions and run-time I/O errors.
void InstallCrashHandler(std::string_view product, std::string_view version);

// A reset of the terminal that is safe inside a signal handler (no allocation, no stdio),
// run by the crash report before it prints.
using CrashScreenResetFn = void (*)();
void SetCrashScreenReset(CrashScreenResetFn fn);

}  // namespace korv
