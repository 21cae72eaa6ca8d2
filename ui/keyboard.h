// Reading the keyboard into key codes (ui/keys.h).
#pragma once
#include <cstdint>

namespace korv {

// Shows the changed cells, waits for a key and makes it the current key; returns its code.
// Without a screen, or headless, the key is Esc at once.
uint8_t KeyRead();
// True when a key can be read at once; the key is not consumed.
bool KeyWaiting();
// For long runs that stop on Esc: true when a key is waiting and it is Esc (it is then read).
// Any other key stays waiting for the next KeyRead, so type-ahead is not lost.
bool KeyEscPending();

// The key last returned by KeyRead.
uint8_t KeyCurrentCode();
uint8_t KeyCurrentChar();

}  // namespace korv
