/*
 * Tests the message boxes, the wait box and the progress bar on ScreenTest's scripted screen. Each
 * dialog is drawn centred on the 80 x 25 screen. The message boxes read the keys pushed before
 * them, then put back the screen contents and colour role they found. One test swaps in the
 * headless backend to show that message text reaches the log hook only when there is no terminal.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/screen_fixture.h"
#include "ui/areas.h"
#include "ui/backend_headless.h"
#include "ui/colours.h"
#include "ui/keys.h"

namespace korv {
namespace {

using test::ScreenTest;

constexpr KeyPress kEnter{key::kEnter, 13};
constexpr KeyPress kLetter{0, 'x'};

TEST_F(ScreenTest, MessageBoxWidthFollowsTheTextAndWaitsForEsc) {
  struct Case {
    int length;
    int width;
  };
  // At least 30 wide; a text longer than the screen allows is cut.
  const Case cases[] = {{5, 30}, {24, 30}, {25, 31}, {40, 46}, {74, 80}, {200, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(static_cast<size_t>(c.length), 'm');
    ColourSelect(role::kItem);
    const CellGrid before = ScreenGrid();
    int readsBefore = screen_->KeysRead();
    screen_->Push({kEnter, kLetter});  // only Esc closes the box
    MessageShow(text);
    // Three key reads are counted, so the box keeps reading past the pushed Enter and letter.
    EXPECT_EQ(screen_->KeysRead() - readsBefore, 3);
    EXPECT_EQ(ScreenGrid(), before);
    EXPECT_EQ(ColourRole(), role::kItem);

    const CellGrid& shown = screen_->Shown();
    // Centring a 46-wide box gives column (80 - 46) / 2 + 1 = 18. The box spans 8 rows, from row
    // to row + 7.
    int column = (80 - c.width) / 2 + 1;
    int row = 25 / 2 - 3;
    EXPECT_EQ(shown.At(column, row).character, 218);
    EXPECT_EQ(shown.At(column, row).attribute, 0x4E);
    EXPECT_EQ(shown.At(column + c.width - 1, row + 7).character, 217);
    std::string cut = text.substr(0, static_cast<size_t>(c.width - 6));
    EXPECT_EQ(shown.Text(column + 3, row + 2, c.width - 6), cut + std::string(c.width - 6 - cut.size(), ' '));
    EXPECT_EQ(shown.Text(column + 3, row + 5, 24), "Press Escape to continue");
    EXPECT_EQ(shown.Text(1, 25, 14), " Esc Continue ");
  }
}

TEST_F(ScreenTest, TwoLineMessageTakesItsWidthFromTheLongerLine) {
  MessageShowTwo("first line", std::string(40, 's'));
  const CellGrid& shown = screen_->Shown();
  // The width is the 40-character line plus 6. The row is (25 - 8) / 2 = 8.
  int column = (80 - 46) / 2 + 1, row = (25 - 8) / 2;
  EXPECT_EQ(shown.At(column, row).character, 218);
  EXPECT_EQ(shown.At(column + 45, row).character, 191);
  EXPECT_EQ(shown.Text(column + 3, row + 2, 10), "first line");
  EXPECT_EQ(shown.Text(column + 3, row + 3, 40), std::string(40, 's'));
}

// A function-local static, so the plain function Collect, which MessageLogSet takes, can append to
// it.
std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}
void Collect(std::string_view text) { Logged().emplace_back(text); }

TEST(Dialogs, MessageTextReachesTheLogOnlyWithoutATerminal) {
  MessageLogSet(Collect);
  Logged().clear();
  test::OpenScriptedScreen();
  MessageShow("shown on the screen");
  ScreenClose();
  // With a scripted terminal nothing reaches the log.
  EXPECT_TRUE(Logged().empty());

  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Test", "1.0");
  // Headless, the log gets the text whole, uncut, and a two-line message as two entries.
  MessageShow("Unable to open " + std::string(100, 'p'));  // the log gets it whole
  MessageShowTwo("line one", "line two");
  ScreenClose();
  // Removes the hook, so later tests do not log into Logged().
  MessageLogSet(nullptr);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"Unable to open " + std::string(100, 'p'),
                                                 "line one", "line two"}));
}

TEST_F(ScreenTest, ProgressBarShowsTenthsAndAPercentage) {
  struct Case {
    int32_t done, total;
    int filled;
    const char* percent;
  };
  // The filled tenths are done * 10 / total, rounded down, while the percentage is rounded: 2/3
  // gives 6 tenths and 67%, and 1/200 gives 0 tenths but 1%. A zero total or done above total
  // shows full; a negative done shows empty. 2000000000/2100000000 still comes out right, at 9
  // tenths and 95%.
  const Case cases[] = {
      {0, 100, 0, " (0%)"},    {55, 100, 5, " (55%)"},   {100, 100, 10, " (100%)"},
      {2, 3, 6, " (67%)"},     {1, 200, 0, " (1%)"},     {0, 0, 10, " (100%)"},
      {7, 0, 10, " (100%)"},   {150, 100, 10, " (100%)"}, {-5, 100, 0, " (0%)"},
      {2000000000, 2100000000, 9, " (95%)"},
  };
  const CellGrid before = ScreenGrid();
  std::string text = "Sorting... " + std::string(10, '\xB0') + " (0%)  ";  // 28 characters
  WaitBoxOpen(text);
  // The box is 28 + 6 = 34 wide, and its top is row (25 - 5) / 2 + 1 = 11.
  int column = (80 - 34) / 2 + 1, row = (25 - 5) / 2 + 1;
  EXPECT_EQ(Char(column, row), 218);
  EXPECT_EQ(Attr(column, row), 0x2F);
  EXPECT_EQ(Text(column + 3, row + 2, 28), text);
  // The bar starts after the 11 characters of "Sorting... ".
  int bar = column + 3 + 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << "/" << c.total);
    int flushes = screen_->Flushes();
    ProgressShow(bar, c.done, c.total);
    std::string expected = std::string(static_cast<size_t>(c.filled), '\xB1') +
                           std::string(static_cast<size_t>(10 - c.filled), '\xB0') + c.percent;
    EXPECT_EQ(Text(bar, row + 2, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(Attr(bar, row + 2), 0x2F);
    // Each ProgressShow flushes the screen exactly once.
    EXPECT_EQ(screen_->Flushes(), flushes + 1);
  }
  // The wait box stays on screen until AreaRestore puts back what it covered.
  AreaRestore();
  EXPECT_EQ(ScreenGrid(), before);
}

TEST_F(ScreenTest, WaitBoxTextIsCutToTheScreen) {
  // The text is cut to 74 characters, so the box spans columns 1 to 80.
  WaitBoxOpen(std::string(200, 'w'));
  EXPECT_EQ(Char(1, 11), 218);
  EXPECT_EQ(Char(80, 11), 191);
  EXPECT_EQ(Text(4, 13, 74), std::string(74, 'w'));
  // The two spaces of padding are followed by the right edge in column 80.
  EXPECT_EQ(Text(78, 13, 3), "  \xB3");
  AreaRestore();
}

}  // namespace
}  // namespace korv
