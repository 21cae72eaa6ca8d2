// How the host layer reports what it cannot return: a notice line and run-time errors.
#pragma once
#include <string_view>

namespace korv {

using NoticeSink = void (*)(std::string_view text);
// The log installs its writer here; until then notices go to standard error.
void SetNoticeSink(NoticeSink sink);
void HostNotice(std::string_view text);

// An I/O failure that ends the program as a run-time error (100 read, 101 write).
using RunTimeErrorHandler = void (*)(int code);
void SetRunTimeErrorHandler(RunTimeErrorHandler handler);
[[noreturn]] void RunTimeError(int code);

}  // namespace korv
