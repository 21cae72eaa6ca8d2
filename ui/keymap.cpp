/*
 * Turns raw terminal input into the key codes of ui/keys.h. Control bytes become named keys, and
 * numbered function keys become F, Shift, Ctrl or Alt codes. AltKey gives the Alt form of a key.
 * Lookups are linear searches over fixed tables.
 */
#include "ui/keymap.h"

#include <iterator>

namespace korv {

namespace {

// Modifier suffixes of the extended capabilities: 5 is Ctrl, 3 is Alt.
constexpr NamedKey kModified[] = {
    {"kLFT5", key::kCtrlLeft}, {"kLFT3", key::kAltLeft}, {"kRIT5", key::kCtrlRight},
    {"kRIT3", key::kAltRight}, {"kUP5", key::kCtrlUp},   {"kUP3", key::kAltUp},
    {"kDN5", key::kCtrlDown},  {"kDN3", key::kAltDown},  {"kEND5", key::kCtrlEnd},
    {"kEND3", key::kAltEnd},   {"kHOM5", key::kCtrlHome}, {"kHOM3", key::kAltHome},
    {"kDC5", key::kCtrlDel},   {"kDC3", key::kAltDel},   {"kIC5", key::kCtrlIns},
    {"kIC3", key::kAltIns},    {"kPRV5", key::kCtrlPgUp}, {"kPRV3", key::kAltPgUp},
    {"kNXT5", key::kCtrlPgDn}, {"kNXT3", key::kAltPgDn},
};

// Plain key, Alt variant.
constexpr uint8_t kAltOf[][2] = {
    {key::kBackspace, key::kAltBackspace}, {key::kCtrlBackspace, key::kAltBackspace},
    {key::kEnter, key::kAltEnter},         {key::kEsc, key::kAltEsc},
    {key::kLeft, key::kAltLeft},           {key::kRight, key::kAltRight},
    {key::kUp, key::kAltUp},               {key::kDown, key::kAltDown},
    {key::kEnd, key::kAltEnd},             {key::kHome, key::kAltHome},
    {key::kDel, key::kAltDel},             {key::kIns, key::kAltIns},
    {key::kPgUp, key::kAltPgUp},           {key::kPgDn, key::kAltPgDn},
    {key::kTab, key::kAltTab},
};

std::optional<uint8_t> AltOfCharacter(uint8_t c) {
  // Both cases give the same code: 'q' and 'Q' each map to kAltA + 16.
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(key::kAltA + (c - 'a'));
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(key::kAltA + (c - 'A'));
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(key::kAlt1 + (c - '1'));
  // '0' has its own code rather than an offset from kAlt1.
  if (c == '0') return key::kAlt0;
  return std::nullopt;
}

std::optional<uint8_t> AltOfCode(uint8_t code) {
  if (code >= key::kF1 && code < key::kF1 + 12) return static_cast<uint8_t>(key::kAltF1 + (code - key::kF1));
  for (const auto& pair : kAltOf)
    if (pair[0] == code) return pair[1];
  return std::nullopt;
}

}  // namespace

KeyPress KeyForCharacter(uint8_t character) {
  switch (character) {
    case 8:
    // Bytes 8 and 127 both become Ctrl+Backspace and keep the byte; all other bytes get code 0,
    // marking a plain character.
    case 127: return KeyPress{key::kCtrlBackspace, character};
    case 9: return KeyPress{key::kTab, character};
    case 13: return KeyPress{key::kEnter, character};
    case 27: return KeyPress{key::kEsc, character};
    default: return KeyPress{0, character};
  }
}

uint8_t FunctionKeyCode(int n) {
  if (n >= 1 && n <= 12) return static_cast<uint8_t>(key::kF1 + n - 1);
  if (n >= 13 && n <= 24) return static_cast<uint8_t>(key::kShiftF1 + n - 13);
  if (n >= 25 && n <= 36) return static_cast<uint8_t>(key::kCtrlF1 + n - 25);
  // Numbers 37-48 and any others outside the four ranges give 0; for example, 27 gives kCtrlF1 +
  // 2.
  if (n >= 49 && n <= 60) return static_cast<uint8_t>(key::kAltF1 + n - 49);
  return 0;
}

std::optional<KeyPress> AltKey(KeyPress after) {
  std::optional<uint8_t> code =
      after.code == 0 ? AltOfCharacter(after.character) : AltOfCode(after.code);
  if (!code) return std::nullopt;
  return KeyPress{*code, 0};
}

std::span<const NamedKey> ModifiedCursorKeys() { return kModified; }

}  // namespace korv
