#include "ui/keyboard.h"

#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"

namespace korv {

namespace {

constexpr KeyPress kEsc{key::kEsc, 27};

KeyPress g_current;

}  // namespace

uint8_t KeyRead() {
  ScreenFlush();
  ScreenBackend* backend = ScreenBackendCurrent();
  g_current = backend ? backend->ReadKey() : kEsc;
  return g_current.code;
}

bool KeyWaiting() {
  ScreenBackend* backend = ScreenBackendCurrent();
  return backend && backend->KeyWaiting();
}

uint8_t KeyCurrentCode() { return g_current.code; }
uint8_t KeyCurrentChar() { return g_current.character; }

}  // namespace korv
