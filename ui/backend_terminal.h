// The terminal backend (ncursesw).
#pragma once
#include <memory>

#include "ui/screen_backend.h"

namespace korv {

// Null when the terminal cannot be set up (an unknown TERM).
std::unique_ptr<ScreenBackend> TerminalBackendOpen();

}  // namespace korv
