// Key codes: one byte per key, 0 for an ordinary character (then the character byte says which).
#pragma once
#include <cstdint>

namespace korv {

struct KeyPress {
  uint8_t code = 0;       // one of the codes below, or 0 for an ordinary character
  uint8_t character = 0;  // the CP437 character; 0 for most special keys
};

namespace key {
inline constexpr uint8_t kBackspace = 4, kCtrlBackspace = 5, kAltBackspace = 6;
inline constexpr uint8_t kEnter = 7, kAltEnter = 8, kEsc = 9, kAltEsc = 10;
inline constexpr uint8_t kLeft = 11, kCtrlLeft = 12, kAltLeft = 13;
inline constexpr uint8_t kRight = 14, kCtrlRight = 15, kAltRight = 16;
inline constexpr uint8_t kUp = 17, kCtrlUp = 18, kAltUp = 19;
inline constexpr uint8_t kDown = 20, kCtrlDown = 21, kAltDown = 22;
inline constexpr uint8_t kEnd = 23, kCtrlEnd = 24, kAltEnd = 25;
inline constexpr uint8_t kHome = 26, kCtrlHome = 27, kAltHome = 28;
inline constexpr uint8_t kDel = 29, kCtrlDel = 30, kAltDel = 31;
inline constexpr uint8_t kIns = 32, kCtrlIns = 33, kAltIns = 34;
inline constexpr uint8_t kPgUp = 35, kCtrlPgUp = 36, kAltPgUp = 37;
inline constexpr uint8_t kPgDn = 38, kCtrlPgDn = 39, kAltPgDn = 40;
inline constexpr uint8_t kTab = 41, kShiftTab = 42, kCtrlTab = 43, kAltTab = 44;
inline constexpr uint8_t kF1 = 45;       // F1-F12: 45-56
inline constexpr uint8_t kF2 = 46, kF5 = 49, kF6 = 50, kF7 = 51, kF10 = 54;
inline constexpr uint8_t kShiftF1 = 57;  // 57-68
inline constexpr uint8_t kAltA = 69;     // Alt+A-Alt+Z: 69-94
inline constexpr uint8_t kCtrlF1 = 95;   // 95-106
inline constexpr uint8_t kAltF1 = 107;   // 107-118
inline constexpr uint8_t kAlt1 = 119;    // Alt+1-Alt+9: 119-127, Alt+0: 128
inline constexpr uint8_t kAlt0 = 128;
inline constexpr uint8_t kKeypad5 = 129;
}  // namespace key

}  // namespace korv
