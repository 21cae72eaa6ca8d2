// Keyboard input of the terminal backend, decoded into key codes.
#pragma once
#include "ui/keys.h"

namespace korv {

// Binds every key the terminal description names; run once the terminal is open. Typed
// characters are read as Unicode when utf8 is set, as CP437 bytes otherwise.
void TerminalKeysBind(bool utf8);

struct TerminalInput {
  enum Kind { kNothing, kKey, kResize } kind = kNothing;
  KeyPress key;
};
// Reads until a key with a code arrives (keys without one are skipped). Without wait it
// returns kNothing when no input is there.
TerminalInput TerminalKeyNext(bool wait);

}  // namespace korv
