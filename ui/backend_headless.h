// The backend for batch runs: an 80 x 25 grid that is never shown; every key is Esc.
#pragma once
#include <memory>

#include "ui/screen_backend.h"

namespace korv {

std::unique_ptr<ScreenBackend> HeadlessBackendOpen();

}  // namespace korv
