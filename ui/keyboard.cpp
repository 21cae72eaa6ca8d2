#include "ui/keyboard.h"

#include <optional>

#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"

namespace korv {

namespace {

constexpr KeyPress kEsc{key::kEsc, 27};

KeyPress g_current;
std::optional<KeyPress> g_pending;  // looked at by KeyEscPending, not yet read
ScreenBackend* g_pendingFrom = nullptr;

// A key looked at belongs to the screen it came from; a new screen starts without it.
bool Pending() {
  if (g_pending && g_pendingFrom != ScreenBackendCurrent()) g_pending.reset();
  return g_pending.has_value();
}

}  // namespace

uint8_t KeyRead() {
  ScreenFlush();
  ScreenBackend* backend = ScreenBackendCurrent();
  if (Pending()) g_current = *g_pending, g_pending.reset();
  else g_current = backend ? backend->ReadKey() : kEsc;
  return g_current.code;
}

bool KeyWaiting() {
  ScreenBackend* backend = ScreenBackendCurrent();
  return Pending() || (backend && backend->KeyWaiting());
}

bool KeyEscPending() {
  ScreenBackend* backend = ScreenBackendCurrent();
  if (!Pending() && backend && backend->KeyWaiting()) g_pending = backend->ReadKey(), g_pendingFrom = backend;
  if (!g_pending || g_pending->code != key::kEsc) return false;
  g_current = *g_pending;
  g_pending.reset();
  return true;
}

uint8_t KeyCurrentCode() { return g_current.code; }
uint8_t KeyCurrentChar() { return g_current.character; }

}  // namespace korv
