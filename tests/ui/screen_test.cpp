/*
 * Tests the screen layer on the scripted backend: the desktop drawn on open, how VIDEO and colour
 * support pick attributes, the exit on too small a terminal, and how writes, fills, scrolls and
 * recolours wrap or clip. Fixture tests each get a fresh 80 x 25 colour screen.
 */
#include "ui/screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/tempdir.h"
#include "tests/ui/screen_fixture.h"
#include "ui/colours.h"
#include "ui/write.h"

namespace korv {
namespace {

using test::ScreenTest;

TEST_F(ScreenTest, OpenDrawsDesktopAndTitleLine) {
  EXPECT_EQ(Text(1, 1, 11), " Test v1.0 ");
  EXPECT_EQ(Attr(1, 1), 0x31);
  // The owner mark ends one cell before the right edge.
  EXPECT_EQ(Text(64, 1, 17), "(c) Korvane 2025 ");
  EXPECT_EQ(Attr(80, 1), 0x31);
  // Rows 2 to 25 all hold character 176 in 0x12; ASSERT stops at the first bad cell instead of
  // reporting up to 1920 of them.
  for (int row = 2; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(Char(column, row), 176) << column << "," << row;
      ASSERT_EQ(Attr(column, row), 0x12) << column << "," << row;
    }
  ScreenFlush();
  EXPECT_FALSE(screen_->Cursor().visible);
}

TEST(Screen, VideoSettingAndDisplayKindChooseTheAttributeColumn) {
  struct Case {
    const char* video;  // null: not set
    bool terminalColour;
    uint8_t title, desktop;
  };
  // Only an exact "7" gives a colour terminal 0x70 and 0x07; "3", "7x", empty and unset keep 0x31
  // and 0x12. A terminal without colour gets 0x70 and 0x07 whatever VIDEO holds.
  const Case cases[] = {
      {nullptr, true, 0x31, 0x12}, {"7", true, 0x70, 0x07},  {"3", true, 0x31, 0x12},
      {"7x", true, 0x31, 0x12},    {"", true, 0x31, 0x12},   {nullptr, false, 0x70, 0x07},
      {"3", false, 0x70, 0x07},
  };
  for (const Case& c : cases) {
    if (c.video) setenv("VIDEO", c.video, 1);
    else unsetenv("VIDEO");
    test::OpenScriptedScreen(80, 25, c.terminalColour);
    SCOPED_TRACE(c.video ? c.video : "unset");
    EXPECT_EQ(ScreenGrid().At(2, 1).attribute, c.title);
    EXPECT_EQ(ScreenGrid().At(2, 2).attribute, c.desktop);
    ScreenClose();
  }
  unsetenv("VIDEO");
}

TEST(Screen, SmallTerminalEndsTheProgramWithExitCodeZero) {
  struct Case {
    int columns, rows;
    const char* message;
  };
  const Case cases[] = {
      {79, 25, "Minimum of 80 columns required\n"},
      {80, 24, "Minimum of 25 rows required\n"},
      {40, 10, "Minimum of 80 columns required\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::string out = dir / "stdout";
    // The block runs in a child whose stdout goes to this file, so the parent reads the message
    // afterwards; at 40 x 10 only the column message is printed.
    EXPECT_EXIT(
        {
          dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
          test::OpenScriptedScreen(c.columns, c.rows);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.Read("stdout"), c.message) << c.columns << " x " << c.rows;
  }
}

TEST_F(ScreenTest, TextRunsOnIntoTheNextRowAndStopsAtTheGridEnd) {
  WriteAt(79, 3, "abcd");
  EXPECT_EQ(Text(79, 3, 2), "ab");
  EXPECT_EQ(Text(1, 4, 2), "cd");
  EXPECT_EQ(WhereColumn(), 3);
  EXPECT_EQ(WhereRow(), 4);

  // Only "xyz" fits, in columns 78 to 80 of row 25; the extra 300 bytes and the writes at rows 26
  // and -3 must change nothing else.
  CellGrid expected = ScreenGrid();
  for (int i = 0; i < 3; ++i)
    expected.Put(78 + i, 25, Cell{static_cast<uint8_t>("xyz"[i]), ColourAttribute()});
  WriteAt(78, 25, "xyz" + std::string(300, 'q'));
  WriteAt(1, 26, "outside");
  WriteAt(5, -3, "outside");
  EXPECT_EQ(ScreenGrid(), expected);

  Recolour(79, 5, 4, role::kMessage);
  for (auto [column, row] : {std::pair{79, 5}, {80, 5}, {1, 6}, {2, 6}})
    EXPECT_EQ(Attr(column, row), 0x4E);
  EXPECT_EQ(Attr(3, 6), 0x12);
  EXPECT_EQ(Char(1, 6), 176);
}

TEST_F(ScreenTest, RectanglesAreClippedAtEveryEdge) {
  ColourSelect(role::kWindow);
  FillRect(76, 22, 10, 10, 'x');  // left and top count from 0
  // The block starts at column 77, row 23 and is clipped to columns 77 to 80 and rows 23 to 25.
  EXPECT_EQ(Text(77, 23, 4), "xxxx");
  EXPECT_EQ(Text(77, 25, 4), "xxxx");
  EXPECT_EQ(Char(76, 23), 176);
  EXPECT_EQ(Char(1, 24), 176);  // nothing wrapped into the next row

  WriteAt(1, 3, "abc");
  WriteAt(1, 4, "def");
  // Rows 2 to 4 move up one and the bottom row keeps its text, so "def" shows twice.
  ScrollUpOne(1, 2, 3, 3);
  EXPECT_EQ(Text(1, 2, 3), "abc");
  EXPECT_EQ(Text(1, 3, 3), "def");
  EXPECT_EQ(Text(1, 4, 3), "def");

  WriteAt(78, 25, "end");
  ScrollUpOne(78, 24, 10, 5);
  EXPECT_EQ(Text(78, 24, 3), "end");
}

TEST_F(ScreenTest, ColourDefineChangesOnlyTheCurrentDisplayKind) {
  // The define applies to the current display kind only: mode 7 still reads 0x70, and back in mode
  // 3 the 0x5A returns.
  ColourDefine(role::kMessage, 0x5A);
  ColourSelect(role::kMessage);
  EXPECT_EQ(ColourAttribute(), 0x5A);
  VideoModeSet(7);
  EXPECT_EQ(ColourAttributeOf(role::kMessage), 0x70);
  VideoModeSet(3);
  EXPECT_EQ(ColourAttributeOf(role::kMessage), 0x5A);
  ColourDefine(role::kMessage, 0x4E);

  ColourSelect(200);  // no such role: nothing changes
  EXPECT_EQ(ColourRole(), role::kMessage);
}

}  // namespace
}  // namespace korv
