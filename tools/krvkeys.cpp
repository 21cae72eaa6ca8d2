// Shows the key code of every key pressed, so a sysop can check what a terminal delivers.
// Esc pressed twice in a row ends it.
#include <string>

#include "platform/cp437.h"
#include "runtime/version.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "core/text.h"
#include "ui/write.h"

namespace {

using namespace korv;

// The three lines above the list hold the terminal info, the character sample and the hint. The
// list starts five rows below the frame top and has kHeight - 6 = 14 rows.
constexpr int kLeft = 3, kTop = 3, kWidth = 76, kHeight = 20;
constexpr int kListTop = kTop + 5;
constexpr int kListRows = kHeight - 6;

// Names of codes 4-44 in order.
constexpr const char* kNamed[] = {
    "Backspace", "Ctrl+Backspace", "Alt+Backspace", "Enter",    "Alt+Enter", "Esc",
    "Alt+Esc",   "Left",           "Ctrl+Left",     "Alt+Left", "Right",     "Ctrl+Right",
    "Alt+Right", "Up",             "Ctrl+Up",       "Alt+Up",   "Down",      "Ctrl+Down",
    "Alt+Down",  "End",            "Ctrl+End",      "Alt+End",  "Home",      "Ctrl+Home",
    "Alt+Home",  "Del",            "Ctrl+Del",      "Alt+Del",  "Ins",       "Ctrl+Ins",
    "Alt+Ins",   "PgUp",           "Ctrl+PgUp",     "Alt+PgUp", "PgDn",      "Ctrl+PgDn",
    "Alt+PgDn",  "Tab",            "Shift+Tab",     "Ctrl+Tab", "Alt+Tab",
};

// The parentheses make "F" plus the number a std::string before modifier is added, so no pointer
// arithmetic happens on the const char*.
std::string FunctionKey(const char* modifier, int n) { return modifier + ("F" + std::to_string(n)); }

// Code 0 is a plain character. The other ranges rely on the key codes following each other. kNamed
// is indexed from kBackspace, so its order must match codes kBackspace through kAltTab. Alt+1 to
// Alt+0 use % 10, so the tenth code gives 10 % 10 = 0.
std::string KeyName(uint8_t code, uint8_t character) {
  if (code == 0) return "character " + std::string(1, static_cast<char>(character));
  if (code >= key::kBackspace && code <= key::kAltTab) return kNamed[code - key::kBackspace];
  if (code >= key::kF1 && code < key::kShiftF1) return FunctionKey("", code - key::kF1 + 1);
  if (code >= key::kShiftF1 && code < key::kAltA) return FunctionKey("Shift+", code - key::kShiftF1 + 1);
  if (code >= key::kAltA && code < key::kCtrlF1) return "Alt+" + std::string(1, char('A' + code - key::kAltA));
  if (code >= key::kCtrlF1 && code < key::kAltF1) return FunctionKey("Ctrl+", code - key::kCtrlF1 + 1);
  if (code >= key::kAltF1 && code < key::kAlt1) return FunctionKey("Alt+", code - key::kAltF1 + 1);
  if (code >= key::kAlt1 && code <= key::kAlt0) return "Alt+" + std::to_string((code - key::kAlt1 + 1) % 10);
  if (code == key::kKeypad5) return "keypad 5";
  return "unknown";
}

// Shows the size the screen reports, colour or monochrome, and UTF-8, plus a sample of special
// characters, so one can see how the terminal renders them.
void DrawWindow() {
  BoxOpen(role::kWindow, frame::kDouble, kLeft, kTop, kWidth, kHeight);
  std::string terminal = "Screen " + std::to_string(ScreenColumns()) + " x " +
                         std::to_string(ScreenRows()) + (ScreenIsColour() ? ", colour" : ", monochrome") +
                         (ConsoleIsUtf8() ? ", UTF-8" : "");
  WriteAt(kLeft + 2, kTop + 1, terminal);
  WriteAt(kLeft + 2, kTop + 2, "Characters: \x18\x19\x1A\x1B \xB0\xB1\xDB\xFE \xC4\xCD\xB3\xBA\xDA\xC9");
  WriteAt(kLeft + 2, kTop + 3, "Press keys to see their codes; Esc twice in a row ends.");
  KeyHelpShow(" ^Esc~,^Esc End");
}

// Scrolls the list up one row and writes the new key on the bottom row, so the newest key is
// always last. FitRight fits the line to the width inside the frame.
void ShowKey(int count, uint8_t code, uint8_t character) {
  std::string line = "Key " + std::to_string(count) + ": code " + std::to_string(code) + ", char " +
                     std::to_string(character) + "  " + KeyName(code, character);
  ScrollUpOne(kLeft + 2, kListTop, kWidth - 4, kListRows);
  ColourSelect(role::kWindow);
  WriteAt(kLeft + 2, kListTop + kListRows - 1, FitRight(line, kWidth - 4));
}

}  // namespace

int main() {
  ScreenOpen("Korvane key check", kVersion);
  if (ScreenHeadless()) {
    ScreenClose();
    ConsoleWrite("\xFE krvkeys needs a terminal\n");
    return 1;
  }
  DrawWindow();
  int count = 0;
  // The second Esc is still shown before the loop ends. Any other key in between resets
  // lastWasEsc.
  for (bool lastWasEsc = false;;) {
    uint8_t code = KeyRead();
    ShowKey(++count, code, KeyCurrentChar());
    if (code == key::kEsc && lastWasEsc) break;
    lastWasEsc = code == key::kEsc;
  }
  ScreenClose();
  return 0;
}
