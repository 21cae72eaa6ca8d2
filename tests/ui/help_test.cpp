// The help viewer on help files built byte by byte: the window, the marks, cross-references,
// the index, and the messages for a missing or damaged file.
#include "ui/help.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "tests/ui/screen_fixture.h"
#include "ui/colours.h"
#include "ui/keys.h"

namespace korv {
namespace {

using test::ScreenTest;
using test::TempDir;

// Topic number given to the index block; F1 inside the viewer opens this topic.
constexpr uint16_t kIndex = 65432;
constexpr KeyPress kEsc{key::kEsc, 27};
constexpr KeyPress kF1{key::kF1, 0};

// Words and double words are written low byte first, so Word(0x1234) gives the bytes 0x34, 0x12.
std::string Word(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Dword(uint32_t v) { return Word(uint16_t(v)) + Word(uint16_t(v >> 16)); }
// A line item is byte '\r', a length byte and the text. A link is byte 1, the key byte and a
// 16-bit topic. Letter sets the key byte to 128 plus the letter.
std::string Line(const std::string& text) { return std::string{'\r', char(text.size())} + text; }
std::string Link(uint8_t key, uint16_t topic) { return std::string{'\1', char(key)} + Word(topic); }
std::string Letter(char c, uint16_t topic) { return Link(uint8_t(128 + c), topic); }

// Label, signature, index and blocks, in topic order.
std::string HelpFile(const std::map<uint16_t, std::string>& blocks) {
  // The header is 17 filler bytes plus "RH1", 20 bytes in all. Each index entry takes 6 bytes, and
  // one zeroed entry ends the index, so blocks start at 20 + 6 × (count + 1). For one block that
  // is 32. Each block is its item byte count followed by the items.
  std::string index, body;
  uint32_t start = 20 + 6 * uint32_t(blocks.size() + 1);
  for (const auto& [topic, items] : blocks) {
    index += Word(topic) + Dword(start + uint32_t(body.size()));
    body += Word(uint16_t(items.size())) + items;
  }
  return std::string(17, 'x') + "RH1" + index + Word(0) + Dword(0) + body;
}

class HelpTest : public ScreenTest {
 protected:
  // Writes the bytes into the temporary directory and points the viewer at that file.
  void Install(const std::string& bytes) {
    dir_.Write("KORVANE.HLP", bytes);
    HelpFileSet(dir_ / "KORVANE.HLP");
  }
  // The text of a row as it was shown when the n-th key was read.
  std::string SeenRow(int n, int row) const { return screen_->Seen(n).Text(1, row, 80); }
  // Searches all 25 rows of the screen as it was when key n was read.
  bool SeenText(int n, const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (SeenRow(n, row).find(text) != std::string::npos) return true;
    return false;
  }
  TempDir dir_;
};

TEST_F(HelpTest, ProblemsAreReportedInAMessageBoxAndNothingElseShows) {
  struct Case {
    std::string name;
    std::string file;  // written when not empty
    uint16_t topic;
    std::string message;
  };
  std::string good = HelpFile({{100, Line("hello")}});
  // Dropping the last two bytes leaves the block's byte count reaching past the end of the file.
  std::string blockPastEnd = good.substr(0, good.size() - 2);
  // One index entry is given with no ending entry and no block.
  std::string indexWithoutEnd = std::string(17, 'x') + "RH1" + Word(100) + Dword(40);
  const Case cases[] = {
      {"", "", 100, "Helpfile not assigned!"},
      {"MISSING.HLP", "", 100, "ERROR: Cannot find helpfile "},
      {"BAD.HLP", std::string(17, 'x') + "RH2" + Word(0) + Dword(0), 100, "ERROR: Invalid helpfile structure in "},
      {"SHORT.HLP", "RH1", 100, "ERROR: Invalid helpfile structure in "},
      {"CUT.HLP", blockPastEnd, 100, "ERROR: Invalid helpfile structure in "},
      {"NOEND.HLP", indexWithoutEnd, 7, "ERROR: Invalid helpfile structure in "},
      {"GOOD.HLP", good, 7, "Help not found in helpfile "},
  };
  // In every case HelpShow reads exactly one key, the Esc that closes the box, and the screen is
  // restored afterwards. A file name, when set, follows the message, cut to 40 characters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) dir_.Write(c.name, c.file);
    HelpFileSet(c.name.empty() ? "" : dir_ / c.name);
    const CellGrid before = ScreenGrid();
    int first = screen_->KeysRead() + 1;
    HelpShow(c.topic);
    EXPECT_EQ(screen_->KeysRead(), first);  // the one Esc that closes the box
    std::string expected = c.message + (c.name.empty() ? "" : (dir_ / c.name).substr(0, 40));
    EXPECT_TRUE(SeenText(first, expected)) << SeenRow(first, 11);
    EXPECT_EQ(ScreenGrid(), before);
  }
}

TEST_F(HelpTest, WindowIsSizedToTheVisibleTextAndShowsTheMarks) {
  // The "@" marks are not drawn, so this line shows 60 characters.
  std::string wide = "@" + std::string(20, 'w') + "@" + std::string(40, 'v');  // 60 visible
  Install(HelpFile({{100, Line("Press @F1@ for ##1 and #this#") + Line(wide) + Line("") +
                              Line("open @end")}}));
  ColourSelect(role::kItem);
  CursorShow();
  const CellGrid before = ScreenGrid();
  HelpShow(100);
  const CellGrid& seen = screen_->Seen(screen_->KeysRead());
  // The width is the widest visible line plus 4: 60 + 4 = 64. The height is four lines plus two,
  // so 6. The window is centred on column 40, row 12, giving a corner at column 8, row 9.
  int width = 64, height = 6;
  int column = 40 - width / 2, row = 12 - height / 2;
  EXPECT_EQ(seen.At(column, row).character, 201);
  EXPECT_EQ(seen.At(column + width - 1, row + height - 1).character, 188);
  EXPECT_EQ(seen.At(column, row).attribute, 0x3F);
  // "@...@" is drawn in 0x3E and "#...#" in 0x31, and "##" shows a single "#".
  EXPECT_EQ(seen.Text(column + 2, row + 1, 27), "Press F1 for #1 and this   ");
  EXPECT_EQ(seen.At(column + 8, row + 1).attribute, 0x3E);   // F1
  EXPECT_EQ(seen.At(column + 11, row + 1).attribute, 0x3F);  // for
  EXPECT_EQ(seen.At(column + 22, row + 1).attribute, 0x31);  // this
  EXPECT_EQ(seen.Text(column + 2, row + 2, 60), std::string(20, 'w') + std::string(40, 'v'));
  EXPECT_EQ(seen.Text(column + 2, row + 4, 5), "open ");
  EXPECT_EQ(seen.At(column + 7, row + 4).attribute, 0x3E);  // an open stretch runs to the end
  EXPECT_EQ(seen.Text(1, 25, 16), " Esc Leave Help ");

  // Leaving the viewer restores the screen, the colour role and the visible cursor.
  EXPECT_EQ(ScreenGrid(), before);
  EXPECT_EQ(ColourRole(), role::kItem);
  EXPECT_TRUE(CursorVisible());
}

TEST_F(HelpTest, CrossReferencesTheIndexAndTheWayBack) {
  std::string many;
  // Topic 100 links the keys A to L to topics 201 to 212, shown as letters.
  for (int n = 1; n <= 12; ++n) many += Letter(char('A' + n - 1), uint16_t(200 + n));
  std::map<uint16_t, std::string> blocks{{100, Line("topic hundred") + many},
                                         {kIndex, Line("the index") + Letter('H', 100)}};
  for (int n = 1; n <= 12; ++n) blocks[uint16_t(200 + n)] = Line("topic " + std::to_string(200 + n));
  Install(HelpFile(blocks));

  // a -> 201; F1 -> index; Esc -> back to 201; F1 -> index; H -> 100; i (the 9th) -> 209;
  // F1, Esc -> 209; j (the 10th, ignored); Esc leaves.
  screen_->Push({{0, 'a'}, kF1, kEsc, kF1, {0, 'H'}, {0, 'i'}, kF1, kEsc, {0, 'j'}, kEsc});
  int first = screen_->KeysRead() + 1;
  HelpShow(100);
  const char* shown[] = {"topic hundred", "topic 201", "the index", "topic 201", "the index",
                         "topic hundred", "topic 209", "the index", "topic 209", "topic 209"};
  for (int n = 0; n < 10; ++n) EXPECT_TRUE(SeenText(first + n, shown[n])) << n;
  // All ten queued keys are read.
  EXPECT_EQ(screen_->KeysRead(), first + 9);

  // Entered at the index, Esc leaves at once.
  first = screen_->KeysRead() + 1;
  HelpShow(kIndex);
  EXPECT_EQ(screen_->KeysRead(), first);
}

TEST_F(HelpTest, OddTopicsStayInsideTheScreen) {
  std::string lines;
  for (int n = 1; n <= 30; ++n) lines += Line("line " + std::to_string(n) + " " + std::string(100, 'z'));
  // An unknown item byte ends the block; a link cut short is dropped.
  Install(HelpFile({{100, lines}, {101, Line("first") + "\x07" + Line("second")}, {102, Line("only") + "\1A"}}));
  const CellGrid before = ScreenGrid();
  // The first Esc closes topic 100 and the second closes 101. 'A' and the last Esc go to topic
  // 102.
  screen_->Push({kEsc, kEsc, {0, 'A'}, kEsc});
  HelpShow(100);
  const CellGrid& seen = screen_->Seen(screen_->KeysRead());
  EXPECT_EQ(seen.At(1, 1).character, 201);
  EXPECT_EQ(seen.At(80, 1).character, 187);
  EXPECT_EQ(seen.At(78, 2).character, 'z') << seen.Text(1, 2, 80);
  EXPECT_EQ(seen.At(79, 2).character, ' ');
  EXPECT_EQ(seen.At(80, 2).character, 186);
  EXPECT_EQ(seen.Text(3, 24, 8), "line 23 ");
  EXPECT_EQ(ScreenGrid(), before);

  HelpShow(101);
  EXPECT_FALSE(SeenText(screen_->KeysRead(), "second"));
  HelpShow(102);  // 'A' does nothing, Esc leaves
  EXPECT_TRUE(SeenText(screen_->KeysRead(), "only"));
  EXPECT_EQ(ScreenGrid(), before);
}

}  // namespace
}  // namespace korv
