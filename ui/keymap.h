// How terminal input becomes key codes, apart from the terminal library itself.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "ui/keys.h"

namespace korv {

// A character typed on its own. The terminal's Backspace arrives as a key of its own, so a
// raw 8 or 127 here is the other one of the pair: Ctrl+Backspace.
KeyPress KeyForCharacter(uint8_t character);

// Function key n of the terminal description (kf1..kf60): F1-F12, then Shift, Ctrl and Alt
// with F1-F12 (kf13-kf24, kf25-kf36, kf49-kf60). 0 for the others.
uint8_t FunctionKeyCode(int n);

// A key that came right after Esc: the Alt variant (Alt+letter, Alt+digit, Alt+Backspace,
// Alt+Enter, Alt+Esc, Alt with arrows and function keys), or nothing when the key has none.
std::optional<KeyPress> AltKey(KeyPress after);

// Terminal capabilities for Ctrl and Alt with the cursor keys, and the code each one gives.
struct NamedKey {
  const char* capability;
  uint8_t code;
};
std::span<const NamedKey> ModifiedCursorKeys();

}  // namespace korv
