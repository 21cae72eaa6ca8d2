/*
 * Checks the keyboard layer on the scripted and headless screens. Reading a key first shows what
 * was drawn, including the cursor, and KeyWaiting looks ahead without taking the key. With a
 * headless or closed screen every read returns Esc at once. The key map turns a key that follows
 * Esc into its Alt code, and maps characters and terminal function-key numbers to key codes.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "tests/ui/screen_fixture.h"
#include "ui/backend_headless.h"
#include "ui/keymap.h"
#include "ui/keys.h"
#include "ui/write.h"

namespace korv {
namespace {

using test::ScreenTest;

// KeyRead returns only the code, so a typed 'a' reads as 0 and its character comes from
// KeyCurrentChar.
TEST_F(ScreenTest, KeyReadShowsTheScreenFirstAndSetsTheCurrentKey) {
  screen_->Push({{key::kF1, 0}, {0, 'a'}});
  WriteAt(1, 2, "hello");
  CursorShow();
  CursorGoto(10, 5);
  EXPECT_EQ(KeyRead(), key::kF1);
  EXPECT_EQ(screen_->Shown().Text(1, 2, 5), "hello");
  EXPECT_TRUE(screen_->Cursor().visible);
  EXPECT_EQ(screen_->Cursor().column, 10);
  EXPECT_EQ(screen_->Cursor().row, 5);

  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());  // not consumed
  EXPECT_EQ(KeyRead(), 0);
  EXPECT_EQ(KeyCurrentCode(), 0);
  EXPECT_EQ(KeyCurrentChar(), 'a');
  EXPECT_FALSE(KeyWaiting());
}

TEST(Keyboard, WithoutATerminalEveryKeyIsEscAtOnce) {
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Test", "1.0");
  EXPECT_TRUE(ScreenHeadless());
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(KeyRead(), key::kEsc);
  EXPECT_EQ(KeyCurrentChar(), 27);
  ScreenClose();
  EXPECT_FALSE(ScreenHeadless());
  // Even after ScreenClose, KeyRead still returns Esc rather than waiting.
  EXPECT_EQ(KeyRead(), key::kEsc);  // no screen at all
}

// What a key right after Esc becomes; tmux cannot send every one of these.
TEST(KeyMap, EscPrefixGivesTheAltVariant) {
  struct Case {
    KeyPress after;
    int alt;  // -1: none
  };
  // Letters, digits, Backspace, Ctrl-Backspace, Enter, Esc, Tab, the arrows, PgDn, F1 and code 56
  // have Alt variants. Backspace and Ctrl-Backspace share one. The minus sign, a high character
  // byte, Shift-F1 and Ctrl-Up have none.
  const Case cases[] = {
      {{0, 'a'}, 69},         {{0, 'Z'}, 94},          {{0, '1'}, 119},
      {{0, '9'}, 127},        {{0, '0'}, 128},         {{key::kBackspace, 8}, 6},
      {{key::kCtrlBackspace, 8}, 6}, {{key::kEnter, 13}, 8}, {{key::kEsc, 27}, 10},
      {{key::kTab, 9}, 44},   {{key::kUp, 0}, 19},     {{key::kPgDn, 0}, 40},
      {{key::kF1, 0}, 107},   {{56, 0}, 118},          {{0, '-'}, -1},
      {{0, 0xE9}, -1},        {{key::kShiftF1, 0}, -1}, {{key::kCtrlUp, 0}, -1},
  };
  for (const Case& c : cases) {
    auto alt = AltKey(c.after);
    EXPECT_EQ(alt ? alt->code : -1, c.alt) << int(c.after.code) << "/" << int(c.after.character);
    if (alt) {
      EXPECT_EQ(alt->character, 0);
    }
  }
}

TEST(KeyMap, CharactersAndFunctionKeys) {
  // 127 and 8 both read as Ctrl-Backspace.
  EXPECT_EQ(KeyForCharacter(127).code, key::kCtrlBackspace);
  EXPECT_EQ(KeyForCharacter(8).code, key::kCtrlBackspace);
  EXPECT_EQ(KeyForCharacter(13).code, key::kEnter);
  EXPECT_EQ(KeyForCharacter(9).code, key::kTab);
  EXPECT_EQ(KeyForCharacter(0xE0).code, 0);  // 224 typed as a character stays one
  EXPECT_EQ(KeyForCharacter(0xE0).character, 0xE0);

  // Terminal numbers 1–12, 13–24, 25–36 and 49–60 each map onto a run of consecutive codes.
  // Numbers 37–48, numbers past 60, and 0 give 0.
  const std::pair<int, int> functionKeys[] = {{1, 45},  {12, 56},  {13, 57}, {24, 68},
                                              {25, 95}, {36, 106}, {37, 0},  {48, 0},
                                              {49, 107}, {60, 118}, {61, 0}, {0, 0}};
  for (auto [n, code] : functionKeys) EXPECT_EQ(FunctionKeyCode(n), code) << "kf" << n;
}

}  // namespace
}  // namespace korv
