// Forms and the field editor through scripted keys: the caller's variables, the cells, the
// links between fields, and the checks.
#include "ui/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/screen_fixture.h"
#include "ui/colours.h"
#include "ui/fieldcheck.h"
#include "ui/keyboard.h"
#include "ui/keys.h"

namespace korv {
namespace {

using test::ScreenTest;

// Each key press pairs a key code with a character: arrows and other movement keys carry character
// 0, while Enter, Esc and Backspace carry both, so code that checks either value sees them.
constexpr KeyPress kEnter{key::kEnter, 13};
constexpr KeyPress kEsc{key::kEsc, 27};
constexpr KeyPress kUp{key::kUp, 0}, kDown{key::kDown, 0};
constexpr KeyPress kLeft{key::kLeft, 0}, kRight{key::kRight, 0};
constexpr KeyPress kCtrlLeft{key::kCtrlLeft, 0}, kCtrlRight{key::kCtrlRight, 0};
constexpr KeyPress kHome{key::kHome, 0}, kEnd{key::kEnd, 0}, kDel{key::kDel, 0};
constexpr KeyPress kBackspace{key::kBackspace, 8}, kIns{key::kIns, 0}, kCtrlEnd{key::kCtrlEnd, 0};
// Ctrl-Y arrives as a bare character with code 0, as a typed control character would, not as a
// named key.
constexpr KeyPress kCtrlY{0, 25}, kF10{key::kF10, 0};

// A typed key has code 0 and only its character, which is how the editor tells printable input
// from movement keys.
KeyPress Typed(char c) { return {0, uint8_t(c)}; }

// Every test starts from an empty form, so field numbers and definitions from one test never reach
// the next.
class FormTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    FormClear();
  }
  // Queues one scripted key per push, in order, for the next editor or form run to read.
  void Keys(const std::vector<KeyPress>& keys) {
    for (KeyPress k : keys) screen_->Push({k});
  }
};

TEST_F(FormTest, FieldEditorKeysAgainstTheMask) {
  // Each case defines field 1 with the mask and starting value, types the keys and then Enter, and
  // compares the caller's string afterwards.
  struct Case {
    const char* mask;
    const char* before;
    std::vector<KeyPress> keys;  // then Enter
    const char* after;
  };
  // Typing inserts at the cursor and shifts the rest right only up to the next fixed cell. "#####"
  // with 7 typed gives "71234", losing the last digit. In "##:##", 9 gives "91:30": the 2 is
  // dropped at the colon and "30" stays. "%" cells take digits and the point but refuse 'a'. "@"
  // turns letters to capitals. Del and Backspace close the gap with a blank at the end. Ins opens
  // a blank. Ctrl-End blanks from the cursor to the end, the colon included, while Ctrl-Y keeps
  // the colon.
  const Case cases[] = {
      {"##:##", "12:30", {Typed('9')}, "91:30"},
      {"##:##", "12:30", {kRight, kRight, Typed('5')}, "12:53"},  // Right skips the colon
      {"##:##", "12:30", {kRight, kRight, kLeft, Typed('7')}, "17:30"},
      {"##:##", "12:30", {Typed('x'), Typed(':')}, "12:30"},  // refused everywhere
      {"#####", "12345", {Typed('7')}, "71234"},
      {"%%%%%", "1    ", {kRight, Typed('.'), Typed('5'), Typed('a')}, "1.5  "},
      {"@@@", "   ", {Typed('a'), Typed('b'), Typed('\x82')}, "AB\x82"},
      {"$$$$$", "ab cd", {kDel}, "b cd "},
      {"$$$$$", "abcde", {kEnd, kBackspace}, "abce "},
      {"$$$$$", "abcde", {kBackspace}, "abcde"},  // nothing at the first position
      {"$$$$$", "abcde", {kRight, kIns}, "a bcd"},
      {"$$$$$", "ab   ", {kEnd, Typed('c')}, "abc  "},
      {"$$$$$", "abcde", {kEnd, kEnd, kHome, Typed('z')}, "zabcd"},
      {"##:##", "12:30", {kRight, kCtrlEnd}, "1    "},  // fixed positions too
      {"##:##", "12:30", {kRight, kCtrlY, Typed('4')}, "4 :  "},
      {"$$$$$$$$$$$", "ab  cd  ef ", {kCtrlRight, Typed('X')}, "ab  Xcd  ef"},
      {"$$$$$$$$$$$", "ab  cd  ef ", {kCtrlRight, kCtrlRight, kCtrlRight, Typed('X')}, "ab  cd  efX"},
      {"$$$$$$$$$$$", "ab  cd  ef ", {kEnd, kCtrlLeft, Typed('X')}, "ab  cd  Xef"},
      {"$$$$$$$$$$$", "ab  cd  ef ", {kEnd, kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, Typed('X')}, "Xab  cd  ef"},
      {"\\$$", "(ab", {Typed('x'), kRight, Typed('y')}, "(ya"},  // the cursor starts on the fixed cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.before);
    // Clearing the form on each pass lets field 1 be defined again with the next case's mask.
    FormClear();
    std::string value = c.before;
    // Field 1 sits at column 10, row 5, and is as wide as the starting value. The editor writes
    // into the caller's string, so value itself is checked after the run.
    FieldDefineOne(1, 10, 5, int(value.size()), 1, 1, value, c.mask);
    Keys(c.keys);
    Keys({kEnter});
    // With an empty exit set, only Enter or Esc ends the edit.
    FieldEditCurrent({});
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(KeyCurrentCode(), key::kEnter);
    EXPECT_EQ(Text(10, 5, int(value.size())), value);
    // After Enter the field is redrawn with the new text and attribute 0x70, and the cursor is
    // hidden again.
    EXPECT_EQ(Attr(10, 5), 0x70);
    EXPECT_FALSE(CursorVisible());
  }
}

// Esc puts back the string as it was when the edit began and reports Esc as the current key. A key
// listed in the exit set ends the edit like Enter and keeps what was typed.
TEST_F(FormTest, EscPutsTheOldValueBackAndExitKeysLeaveLikeEnter) {
  std::string value = "abc";
  FieldDefineOne(1, 10, 5, 3, 1, 1, value, "$$$");
  Keys({Typed('x'), Typed('y'), kEsc});
  FieldEditCurrent({});
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(KeyCurrentCode(), key::kEsc);

  // The second edit starts again from "abc": x is inserted in front and the last character falls
  // off the 3-wide field, giving "xab".
  Keys({Typed('x'), kDown});
  FieldEditCurrent({key::kDown, key::kUp});
  EXPECT_EQ(value, "xab");
  EXPECT_EQ(KeyCurrentCode(), key::kDown);
}

// When the first key on a field is a typed character, the form blanks the field before inserting
// it, so 7 on "12345" gives "7    ". Down moves to the time field, where Ctrl-Y clears it and "08"
// is typed. F10 then ends the form, which stays on field 2.
TEST_F(FormTest, TypingFromTheFormBlanksTheFieldFirst) {
  std::string number = "12345", time = "12:30";
  // Appended fields are numbered from 1 in order of adding, which the check on field 2 relies on.
  FieldAddOne(10, 5, 5, number, "#####");
  FieldAddOne(10, 6, 5, time, "##:##");
  Keys({Typed('7'), kEnter, kDown, kCtrlY, Typed('0'), Typed('8'), kEnter, kF10});
  FormRun();
  EXPECT_EQ(number, "7    ");
  EXPECT_EQ(time, "08:  ");
  EXPECT_EQ(KeyCurrentCode(), key::kF10);
  EXPECT_EQ(FormCurrentField(), 2);
  EXPECT_EQ(Attr(10, 6), 0x1F);  // left in the field colour
}

TEST_F(FormTest, ScrollingFieldFollowsTheCursor) {
  // 100 x's followed by 154 blanks fill all 254 characters of the field.
  std::string value = std::string(100, 'x') + std::string(154, ' ');
  FieldDefineLongOne(1, 20, 8, 254, 16, 1, 1, value, std::string(254, '$'));
  FieldDraw(1);
  // At rest the 16-cell window shows the first 15 characters, and the last cell holds a marker
  // because more text follows.
  EXPECT_EQ(Text(20, 8, 16), std::string(15, 'x') + "\x10");

  Keys({kEnd, Typed('y'), kEnter});
  FieldEditCurrent({});
  // After End: the window from character 93, the cursor after the last x in the middle.
  const CellGrid& atY = screen_->Seen(screen_->KeysRead() - 1);
  EXPECT_EQ(atY.Text(20, 8, 16), "\x11xxxxxxx" + std::string(7, ' ') + "\x10");
  EXPECT_EQ(screen_->Cursor().column, 20 + 8);
  const CellGrid& atEnter = screen_->Seen(screen_->KeysRead());
  EXPECT_EQ(atEnter.Text(20, 8, 16), "\x11xxxxxxy" + std::string(7, ' ') + "\x10");
  EXPECT_EQ(value.substr(98, 4), "xxy ");
  // Inserting y at the first blank pushes one trailing blank off the end, so the length stays 254.
  EXPECT_EQ(value.size(), 254u);
  EXPECT_EQ(Text(20, 8, 16), std::string(15, 'x') + "\x10");  // back at the start

  // The keys are queued first and value is replaced afterwards. The edit reads the string only
  // when FieldEditCurrent starts, so it works on 250 q's and 4 blanks.
  Keys({kEnd, kCtrlEnd, kHome, kCtrlRight, kEnter});  // the far end of a blank tail
  value = std::string(250, 'q') + "    ";
  FieldEditCurrent({});
  // Ctrl-Right across the blank tail stops at the field's last position, which is the window's
  // last cell at column 35.
  EXPECT_EQ(screen_->Cursor().column, 20 + 15);
}

TEST_F(FormTest, TogglesCycleAndReportABadValue) {
  uint8_t yesNo = 1, level = 7, below = 0;
  int changes = 0;
  // The options are written side by side, with the current one in capitals. The stored value is
  // the option index plus the base given after the options: level 7 with base 5 shows HIGH. Each
  // change calls the callback.
  FieldAddToggles(10, 5, yesNo, "no|yes", 0, [&] { ++changes; });
  FieldAddToggles(10, 6, level, "low|mid|high", 5);
  FormDraw();
  EXPECT_EQ(Text(10, 5, 6), "no YES");
  EXPECT_EQ(Text(10, 6, 12), "low mid HIGH");

  // Three Enters cycle yesNo 1, 0, 1, 0, calling the callback three times. Down then Enter moves
  // level from its last option back to the base.
  Keys({kEnter, kEnter, kEnter, kDown, kEnter, kEsc});
  FormRun();
  EXPECT_EQ(yesNo, 0);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(level, 5);  // from the last option back to the first
  EXPECT_EQ(Text(10, 5, 6), "NO yes");

  yesNo = 2;
  // A value of 2 is past the two options, so it is reset to the base and a message box names the
  // field. A value below the base is raised to the base.
  FieldDefineToggles(3, 10, 7, 0, 0, yesNo, "no|yes", 0);
  EXPECT_EQ(yesNo, 0);
  const CellGrid& box = screen_->Shown();
  std::string shown;
  for (int row = 1; row <= 25; ++row) shown += box.Text(1, row, 80);
  EXPECT_NE(shown.find("FieldDefineToggles current value (2) is invalid for field 3."), std::string::npos);
  EXPECT_NE(shown.find("Selection has been reset to the first option (0)."), std::string::npos);

  FieldDefineToggles(4, 10, 8, 0, 0, below, "a|b", 1);  // below the first option
  EXPECT_EQ(below, 1);
}

TEST_F(FormTest, WrongLengthIsReportedAndTheValueFitted) {
  std::string shortValue = "ab", longValue = "abcdefgh";
  FieldDefineCheckOne(3, 10, 5, 5, 0, 0, shortValue, "$$$$$", FieldCheckNumber);
  std::string shown = screen_->Shown().Text(1, 11, 80);
  EXPECT_NE(shown.find("Error (FieldDefineCheckOne): String has incorrect length in field 3"), std::string::npos) << shown;
  EXPECT_EQ(shortValue, "ab   ");
  FieldDefineOne(4, 10, 6, 5, 0, 0, longValue, "$$$$$");
  EXPECT_EQ(longValue, "abcde");
}

TEST_F(FormTest, NumberCheckKeepsTheUserInTheFieldUntilTheValueReads) {
  std::string value = "     ";
  // The check runs on Enter, and while it returns false the editor keeps the field open.
  FieldDefineCheckOne(1, 10, 5, 5, 1, 1, value, "$$$$$", FieldCheckNumber);
  // 4x and 99999 do not read as a 16-bit number: Enter stays; 42 does.
  Keys({Typed('4'), Typed('x'), kEnter, kCtrlY, Typed('9'), Typed('9'), Typed('9'), Typed('9'), Typed('9'), kEnter,
        kCtrlY, Typed(' '), Typed('4'), Typed('2'), kEnter, kEsc});
  FieldEditCurrent({});
  EXPECT_EQ(value, "42   ");
  EXPECT_EQ(KeyCurrentCode(), key::kEnter);
  // The 15 keys up to the third Enter are read, and the final Esc is left unread.
  EXPECT_EQ(screen_->KeysRead(), 15);
}

TEST(FieldCheck, NumbersOutsideTheFieldsRangeDoNotRead) {
  struct Case {
    const char* text;
    bool ok;
    const char* after;
  };
  // An accepted value is rewritten as a left-aligned decimal in five characters, so "$FF" becomes
  // "255  " and "+7" becomes "7    ". A refused value is left exactly as typed. Inner blanks,
  // signs below zero, and values above 65535 are refused.
  const Case cases[] = {
      {" 42  ", true, "42   "}, {"4x", false, "4x"},       {"65535", true, "65535"},
      {"65536", false, "65536"}, {"99999", false, "99999"}, {"-1", false, "-1"},
      {"     ", false, "     "}, {"+7", true, "7    "},     {"$FF", true, "255  "},
      {"-", false, "-"},         {"1 2", false, "1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string value = c.text;
    EXPECT_EQ(FieldCheckNumber(value), c.ok);
    EXPECT_EQ(value, c.after);
  }
  int64_t n = 0;
  // NumberRead takes explicit bounds and accepts leading blanks. Digits too many for the range are
  // refused rather than wrapped.
  EXPECT_FALSE(NumberRead("256", 0, 255, n));
  EXPECT_TRUE(NumberRead("  -128", -128, 127, n));
  EXPECT_EQ(n, -128);
  EXPECT_FALSE(NumberRead("99999999999999999999999", 0, 99999999999, n));
}

TEST_F(FormTest, ArrowsFollowTheLinksAndSkipDisabledFields) {
  std::string a = "a", b = "b", c = "c", d = "d";
  FieldAddOne(10, 5, 1, a, "$");
  FieldAddOne(10, 6, 1, b, "$");
  FieldAddOne(10, 7, 1, c, "$");
  FieldAddOne(10, 8, 1, d, "$");
  FieldDisable(3);
  struct Case {
    int start;
    std::vector<KeyPress> keys;
    int end;
  };
  const Case cases[] = {
      {1, {kUp}, 1},                    // the first appended field has no previous one
      {1, {kLeft, kRight}, 2},
      {2, {kDown}, 4},                  // 3 is disabled
      {4, {kDown}, 1},                  // the last goes round to the first
      {4, {kUp, kUp}, 1},
  };
  for (const Case& k : cases) {
    // FormStartAt picks the field FormRun begins on. The Esc queued after each case's keys ends
    // that run.
    FormStartAt(k.start);
    Keys(k.keys);
    Keys({kEsc});
    FormRun();
    EXPECT_EQ(FormCurrentField(), k.end) << k.start;
  }
  // The disabled field is drawn in 0x17 and enabled ones in 0x1F.
  EXPECT_EQ(Attr(10, 7), 0x17);  // disabled colour
  EXPECT_EQ(Attr(10, 8), 0x1F);

  // With every field disabled the arrows find nothing and stay; typing changes nothing.
  for (int i = 1; i <= 4; ++i) FieldDisable(i);
  FormStartAt(2);
  Keys({kDown, kDown, kUp, Typed('z'), kEnter, kEsc});
  FormRun();
  EXPECT_EQ(FormCurrentField(), 2);
  EXPECT_EQ(b, "b");
}

TEST_F(FormTest, ListFieldCallsItsPickerWhichMayOpenAFormOfItsOwn) {
  std::string outer = "one  ", text = "ab";
  uint8_t colourWhilePicking = 0;
  // Enter on a list field calls the picker, and the field shows 0x1E while it runs. The picker
  // saves the outer form with FormPush and edits its own field using the queued "xy" and Enter.
  // FormPop then restores the outer form, so the same FormRun goes on to Down and field 2.
  FieldAddList(10, 5, outer, [&] {
    colourWhilePicking = ScreenGrid().At(10, 5).attribute;
    FormPush();
    FormClear();
    std::string inner = "   ";
    FieldDefineOne(1, 30, 10, 3, 1, 1, inner, "@@@");
    FieldEditCurrent({});
    FormPop();
    outer = inner + "  ";
  });
  FieldAddOne(10, 6, 2, text, "$$");
  Keys({kEnter, Typed('x'), Typed('y'), kEnter, kDown, Typed('q'), kEnter, kEsc});
  FormRun();
  EXPECT_EQ(colourWhilePicking, 0x1E);
  // The picker's assignment to outer is kept and redrawn on screen. The q then blanks field 2
  // first, as typing from the form always does.
  EXPECT_EQ(outer, "XY   ");
  EXPECT_EQ(Text(10, 5, 5), "XY   ");
  EXPECT_EQ(text, "q ");
  EXPECT_EQ(FormCurrentField(), 2);
}

}  // namespace
}  // namespace korv
