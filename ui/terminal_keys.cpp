#include "ui/terminal_keys.h"

#include <curses.h>

#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "platform/cp437.h"
#include "ui/keymap.h"

namespace korv {

namespace {

// Codes for sequences the library has not bound itself: free codes above its own.
constexpr int kOwnKeyCodes = KEY_MAX + 1;

std::unordered_map<int, uint8_t> g_codes;
bool g_utf8 = true;

// Cursor keys with Shift act as without it, as on the PC.
constexpr std::pair<int, uint8_t> kStandard[] = {
    {KEY_BACKSPACE, key::kBackspace}, {KEY_ENTER, key::kEnter},   {KEY_BTAB, key::kShiftTab},
    {KEY_LEFT, key::kLeft},           {KEY_RIGHT, key::kRight},   {KEY_UP, key::kUp},
    {KEY_DOWN, key::kDown},           {KEY_HOME, key::kHome},     {KEY_END, key::kEnd},
    {KEY_IC, key::kIns},              {KEY_DC, key::kDel},        {KEY_PPAGE, key::kPgUp},
    {KEY_NPAGE, key::kPgDn},          {KEY_B2, key::kKeypad5},    {KEY_A1, key::kHome},
    {KEY_C1, key::kEnd},              {KEY_A3, key::kPgUp},       {KEY_C3, key::kPgDn},
    {KEY_FIND, key::kHome},           {KEY_SELECT, key::kEnd},    {KEY_SLEFT, key::kLeft},
    {KEY_SRIGHT, key::kRight},        {KEY_SR, key::kUp},         {KEY_SF, key::kDown},
    {KEY_SHOME, key::kHome},          {KEY_SEND, key::kEnd},      {KEY_SIC, key::kIns},
    {KEY_SDC, key::kDel},             {KEY_SPREVIOUS, key::kPgUp}, {KEY_SNEXT, key::kPgDn},
};

// Home and End as many terminals send them whatever their description says (VT220, rxvt).
constexpr std::pair<const char*, uint8_t> kCommonVariants[] = {
    {"\033[1~", key::kHome}, {"\033[4~", key::kEnd}, {"\033[7~", key::kHome},
    {"\033[8~", key::kEnd},  {"\033[H", key::kHome}, {"\033[F", key::kEnd},
    {"\033OH", key::kHome},  {"\033OF", key::kEnd},
};

int g_nextOwnCode = kOwnKeyCodes;

// The library numbers the extended capabilities it binds from KEY_MAX up as well.
int FreeKeyCode() {
  for (;; ++g_nextOwnCode) {
    char* bound = keybound(g_nextOwnCode, 0);
    if (!bound) return g_nextOwnCode++;
    std::free(bound);
  }
}

// The library's code for a sequence; one it does not know yet gets a code of our own.
int BindSequence(const char* sequence) {
  int code = key_defined(sequence);
  if (code > 0) return code;
  code = FreeKeyCode();
  define_key(sequence, code);
  return code;
}

// Ctrl and Alt with the cursor keys are extended capabilities of the terminal description.
void BindModifiedCursorKeys() {
  for (const NamedKey& named : ModifiedCursorKeys()) {
    const char* sequence = tigetstr(named.capability);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1) || !*sequence) continue;
    g_codes[BindSequence(sequence)] = named.code;
  }
}

void BindCommonVariants() {
  for (auto [sequence, code] : kCommonVariants) g_codes.try_emplace(BindSequence(sequence), code);
}

std::optional<KeyPress> Special(wint_t code) {
  auto found = g_codes.find(static_cast<int>(code));
  if (found == g_codes.end()) return std::nullopt;
  uint8_t character = found->second == key::kBackspace ? 8 : found->second == key::kEnter ? 13 : 0;
  return KeyPress{found->second, character};
}

// Typed characters become CP437; one the code page lacks is refused with the bell.
std::optional<KeyPress> Character(wint_t ch) {
  int cp437 = -1;
  if (ch < 0x20 || ch == 0x7F) cp437 = static_cast<int>(ch);
  else if (g_utf8) cp437 = UnicodeToCp437(static_cast<char32_t>(ch));
  else if (ch < 0x100) cp437 = static_cast<int>(ch);
  if (cp437 < 0) {
    beep();
    return std::nullopt;
  }
  return KeyForCharacter(static_cast<uint8_t>(cp437));
}

// The rest of a control sequence the terminal description does not know, so that it does not
// arrive as typed characters: SS3 has one more character, CSI ends with one from @ to ~.
// False when nothing follows: then the introducer was typed with Alt.
bool SkipUnknownSequence(wint_t introducer) {
  wint_t ch = 0;
  if (get_wch(&ch) == ERR) return false;
  if (introducer == '[')
    while (!(ch >= 0x40 && ch <= 0x7E) && get_wch(&ch) != ERR) {
    }
  return true;
}

// Esc with a key right behind it is Alt with that key; Esc alone is Esc.
std::optional<KeyPress> AfterEsc() {
  timeout(0);
  wint_t ch = 0;
  int got = get_wch(&ch);
  if (got == ERR) return KeyPress{key::kEsc, 27};
  if (got == OK && (ch == '[' || ch == 'O') && SkipUnknownSequence(ch)) return std::nullopt;
  if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
    ungetch(KEY_RESIZE);
    return KeyPress{key::kEsc, 27};
  }
  std::optional<KeyPress> after = got == KEY_CODE_YES ? Special(ch)
                                  : ch == 27          ? KeyPress{key::kEsc, 27}
                                                      : Character(ch);
  return after ? AltKey(*after) : std::nullopt;
}

}  // namespace

void TerminalKeysBind(bool utf8) {
  g_codes.clear();
  g_utf8 = utf8;
  for (auto [curses, code] : kStandard) g_codes[curses] = code;
  for (int n = 1; n <= 63; ++n)
    if (uint8_t code = FunctionKeyCode(n)) g_codes[KEY_F(n)] = code;
  g_nextOwnCode = kOwnKeyCodes;
  BindModifiedCursorKeys();
  BindCommonVariants();
}

TerminalInput TerminalKeyNext(bool wait) {
  for (;;) {
    timeout(wait ? -1 : 0);
    wint_t ch = 0;
    int got = get_wch(&ch);
    if (got == ERR) return {};
    if (got == KEY_CODE_YES && ch == KEY_RESIZE) return {TerminalInput::kResize, {}};
    std::optional<KeyPress> key = got == KEY_CODE_YES ? Special(ch)
                                  : ch == 27          ? AfterEsc()
                                                      : Character(ch);
    if (key) return {TerminalInput::kKey, *key};
  }
}

}  // namespace korv
