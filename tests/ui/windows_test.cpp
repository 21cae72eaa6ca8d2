/*
 * Tests boxes, saved areas and the key help bar on the fixture's screen. Boxes and their shadows
 * clip at the edges, and AreaSave and AreaRestore form a stack that puts cells back exactly.
 * Frames recolour without touching the inside, and key help markup colours row 25 character by
 * character.
 */
#include <gtest/gtest.h>

#include "tests/ui/screen_fixture.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/keyhelp.h"
#include "ui/write.h"

namespace korv {
namespace {

using test::ScreenTest;

// Every cell different, so a misplaced save or restore shows.
void FillWithPattern() {
  // Characters step by 7 per column and 1 per row and attributes follow the row, so any two
  // adjacent cells differ.
  CellGrid& grid = ScreenGrid();
  for (int row = 1; row <= grid.Rows(); ++row)
    for (int column = 1; column <= grid.Columns(); ++column)
      grid.Put(column, row, Cell{static_cast<uint8_t>(column * 7 + row), static_cast<uint8_t>(row)});
}

struct Rect {
  int column, row, width, height;
};

TEST_F(ScreenTest, WindowsAtTheEdgesAreClippedAndRestoredExactly) {
  const Rect windows[] = {
      {1, 1, 10, 5},  {71, 21, 8, 4}, {75, 2, 10, 3},  {3, 22, 10, 8},
      {-4, -2, 12, 6}, {1, 25, 80, 1}, {79, 24, 2, 2}, {1, 1, 80, 25},
  };
  for (const Rect& w : windows) {
    SCOPED_TRACE(testing::Message() << w.column << "," << w.row << " " << w.width << "x" << w.height);
    FillWithPattern();
    const CellGrid before = ScreenGrid();
    AreaSave(w.column, w.row, w.width, w.height);
    BoxOpen(role::kMessage, frame::kSingle, w.column, w.row, w.width, w.height);
    // Nothing outside the window and its shadow changed: no shadow wrapped into another row.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        // A box may change width+2 columns and height+1 rows, its shadow lying right of it and
        // below it; every other cell must equal the copy.
        bool covered = column >= w.column && column <= w.column + w.width + 1 && row >= w.row &&
                       row <= w.row + w.height;
        if (!covered) {
          ASSERT_EQ(ScreenGrid().At(column, row), before.At(column, row)) << column << "," << row;
        }
      }
    AreaRestore();
    EXPECT_EQ(ScreenGrid(), before);
    EXPECT_EQ(AreaStackDepth(), 0);
  }
}

TEST_F(ScreenTest, SavedAreasComeBackInReverseOrder) {
  const CellGrid desktop = ScreenGrid();
  AreaSave(10, 5, 30, 10);
  BoxOpen(role::kWindow, frame::kDouble, 10, 5, 30, 10);
  const CellGrid first = ScreenGrid();
  AreaSave(20, 8, 30, 10);
  BoxOpen(role::kMessage, frame::kSingle, 20, 8, 30, 10);
  // The latest save comes back first: the first restore leaves only the first box, the second the
  // bare desktop.
  AreaRestore();
  EXPECT_EQ(ScreenGrid(), first);
  AreaRestore();
  EXPECT_EQ(ScreenGrid(), desktop);
  AreaRestore();  // nothing saved: nothing happens
  EXPECT_EQ(ScreenGrid(), desktop);
}

TEST_F(ScreenTest, BoxHasItsFrameAndAShadowOffsetByOneCell) {
  struct Case {
    uint8_t style;
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
  };
  const Case cases[] = {{frame::kSingle, 218, 191, 192, 217, 196, 179},
                        {frame::kDouble, 201, 187, 200, 188, 205, 186}};
  for (const Case& c : cases) {
    // The double box is drawn over the single one in the same place, so each pass sees only its
    // own frame characters.
    BoxOpen(role::kWindow, c.style, 10, 5, 20, 6);  // columns 10-29, rows 5-10
    EXPECT_EQ(Char(10, 5), c.topLeft);
    EXPECT_EQ(Char(29, 5), c.topRight);
    EXPECT_EQ(Char(10, 10), c.bottomLeft);
    EXPECT_EQ(Char(29, 10), c.bottomRight);
    EXPECT_EQ(Text(11, 5, 18), std::string(18, static_cast<char>(c.horizontal)));
    EXPECT_EQ(Char(10, 6), c.vertical);
    EXPECT_EQ(Char(29, 9), c.vertical);
    EXPECT_EQ(Text(11, 6, 18), std::string(18, ' '));
    EXPECT_EQ(Attr(10, 5), 0x1E);
  }
  // The shadow recolours without changing the characters.
  for (int row = 6; row <= 10; ++row) {
    EXPECT_EQ(Attr(30, row), 0x08);
    EXPECT_EQ(Attr(31, row), 0x08);
    EXPECT_EQ(Char(30, row), 176);
  }
  // The shadow is the box moved one row down and two columns right: 30,5 and 11,11 lie just
  // outside it, and so does column 32 of row 11.
  EXPECT_EQ(Attr(30, 5), 0x12);
  EXPECT_EQ(Attr(11, 11), 0x12);
  for (int column = 12; column <= 31; ++column) EXPECT_EQ(Attr(column, 11), 0x08) << column;
  EXPECT_EQ(Attr(32, 11), 0x12);
}

TEST_F(ScreenTest, FrameRedrawKeepsTheInside) {
  BoxOpen(role::kWindow, frame::kSingle, 10, 5, 20, 6);
  WriteAt(11, 6, "inside");
  // The inactive frame takes 0x1F and leaves the inside text alone; drawing it active again
  // restores 0x1E, as the bottom-right corner shows.
  BoxFrameInactive(10, 5, 20, 6);
  EXPECT_EQ(Text(11, 6, 6), "inside");
  EXPECT_EQ(Attr(10, 5), 0x1F);
  BoxFrameActive(10, 5, 20, 6);
  EXPECT_EQ(Attr(29, 10), 0x1E);

  // A width of 1 and a height of 0 are raised to 2 x 2, so only four corners are drawn and the
  // third cell of each row is not covered.
  BoxDraw(40, 5, 1, 0, false, false);  // raised to 2 x 2
  EXPECT_EQ(Text(40, 5, 3), "\xDA\xBF\xB0");
  EXPECT_EQ(Text(40, 6, 3), "\xC0\xD9\xB0");
}

TEST_F(ScreenTest, KeyHelpMarkupSwitchesColours) {
  struct Case {
    const char* markup;
    const char* shown;
    const char* roles;  // K key, T text, A alarm
  };
  const Case cases[] = {
      {"^Esc~,^F10 Return", "Esc,F10 Return", "KKKTKKKTTTTTTT"},
      {" ^F1 Help", " F1 Help", "TKKTTTTT"},
      {"^F1`Alarm text~x", "F1Alarm textx", "KKAAAAATTTTTT"},
  };
  for (const Case& c : cases) {
    // ^ starts key colour 0x74, ` starts alarm colour 0xF4 and ~ returns to text colour 0x70, and
    // no marker takes a cell. A space also ends key or alarm colour, and the rest of row 25 is
    // blank in text colour.
    KeyHelpShow(c.markup);
    std::string shown(c.shown);
    EXPECT_EQ(Text(1, 25, static_cast<int>(shown.size())), shown);
    for (size_t i = 0; i < shown.size(); ++i) {
      uint8_t want = c.roles[i] == 'K' ? 0x74 : c.roles[i] == 'A' ? 0xF4 : 0x70;
      EXPECT_EQ(Attr(static_cast<int>(i) + 1, 25), want) << c.markup << " at " << i;
    }
    EXPECT_EQ(Text(static_cast<int>(shown.size()) + 1, 25, 3), "   ");
    EXPECT_EQ(Attr(80, 25), 0x70);
  }
}

TEST_F(ScreenTest, KeyHelpBarIsCutAtTheScreenWidthAndRestored) {
  const CellGrid before = ScreenGrid();
  KeyHelpSave();
  // The 200 bytes are cut at 80 columns and row 24 is untouched; KeyHelpRestore brings back the
  // bar saved by KeyHelpSave.
  KeyHelpShow(std::string(200, 'x'));
  EXPECT_EQ(Text(1, 25, 80), std::string(80, 'x'));
  EXPECT_EQ(Text(1, 24, 80), before.Text(1, 24, 80));
  KeyHelpRestore();
  EXPECT_EQ(ScreenGrid(), before);
}

}  // namespace
}  // namespace korv
