// Ctrl+C (SIGINT) during a long run: the handler only notes it, and the run looks at the note at
// its next safe point, so a rewrite is never cut in half.
#pragma once
#include <csignal>

namespace korv {

// While it lives, SIGINT sets the note instead of ending the program; the note starts cleared
// (by the outermost scope) and the previous handling comes back at the end.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_ {};
};

// Whether SIGINT arrived since the innermost scope began.
bool InterruptRequested();

}  // namespace korv
