/*
 * Picks the backend. The terminal one is used only when stdin and stdout are terminals, TERM is
 * set, non-empty and not "dumb", and it opens; otherwise the headless one is used.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ui/backend_headless.h"
#include "ui/backend_terminal.h"
#include "ui/screen_backend.h"

namespace korv {

bool HostHasTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term &&
         std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<ScreenBackend> HostBackendOpen() {
  if (HostHasTerminal())
    if (auto terminal = TerminalBackendOpen()) return terminal;
  return HeadlessBackendOpen();
}

}  // namespace korv
