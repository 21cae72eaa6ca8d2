#include "platform/interrupt.h"

namespace korv {

namespace {

volatile std::sig_atomic_t interrupted = 0;
int depth = 0;  // scopes alive; an inner one keeps a note taken before it

extern "C" void NoteInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptScope::InterruptScope() {
  if (depth++ == 0) interrupted = 0;
  struct sigaction note {};
  note.sa_handler = NoteInterrupt;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;  // reads and writes in progress finish as if nothing happened
  sigaction(SIGINT, &note, &previous_);
}

InterruptScope::~InterruptScope() {
  sigaction(SIGINT, &previous_, nullptr);
  if (--depth == 0) interrupted = 0;  // a note outlives no scope
}

bool InterruptRequested() { return interrupted != 0; }

}  // namespace korv
