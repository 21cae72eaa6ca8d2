// Pick lists through scripted keys: the window, scrolling both ways, search, information
// rows, tagging, sorting, the memory guard, and keeping the cursor across changes.
#include "ui/picklist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "tests/ui/screen_fixture.h"
#include "ui/keyboard.h"
#include "ui/keys.h"

namespace korv {
namespace {

using test::ScreenTest;

constexpr KeyPress kEnter{key::kEnter, 13}, kEsc{key::kEsc, 27};
constexpr KeyPress kUp{key::kUp, 0}, kDown{key::kDown, 0}, kLeft{key::kLeft, 0}, kRight{key::kRight, 0};
constexpr KeyPress kHome{key::kHome, 0}, kEnd{key::kEnd, 0}, kPgUp{key::kPgUp, 0}, kPgDn{key::kPgDn, 0};
constexpr KeyPress kCtrlHome{key::kCtrlHome, 0}, kCtrlEnd{key::kCtrlEnd, 0};
constexpr KeyPress kCtrlLeft{key::kCtrlLeft, 0}, kCtrlRight{key::kCtrlRight, 0};
constexpr KeyPress kAltPgUp{key::kAltPgUp, 0}, kAltPgDn{key::kAltPgDn, 0}, kBackspace{key::kBackspace, 8};
constexpr KeyPress kF5{key::kF5, 0}, kF6{key::kF6, 0}, kF7{key::kF7, 0}, kDel{key::kDel, 0};
KeyPress Typed(char c) { return {0, uint8_t(c)}; }

std::string ItemText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "Item %03d", n);
  return text;
}

class ListTest : public ScreenTest {
 protected:
  void TearDown() override {
    SetFreeMemoryOverride(std::nullopt);
    ScreenTest::TearDown();
  }
  // n items "Item 000", ... with keys 1, 2, ... at (5, 3), 10 rows high: 6 item rows.
  void Fill(int n, int width = 40, int height = 10) {
    ListCreate(5, 3, width, height, kListTopLeft, "Things", 0);
    for (int i = 0; i < n; ++i) ListAdd(ItemText(i), uint16_t(i + 1), kListLast);
  }
  uint16_t Run(const std::vector<KeyPress>& keys, bool noTagging = false, const KeySet& exits = {}) {
    for (KeyPress k : keys) screen_->Push({k});  // then Esc: the script has run out
    return ListRun(noTagging, exits);
  }
  // An item row of the list at (5, 3) as shown at the last key: the first 8 characters.
  std::string Row(int row) const { return screen_->Seen(screen_->KeysRead()).Text(7, 5 + row, 8); }
  uint8_t RowAttr(int row) const { return screen_->Seen(screen_->KeysRead()).At(7, 5 + row).attribute; }
  uint8_t Mark(int row) const { return screen_->Seen(screen_->KeysRead()).At(6, 5 + row).character; }
};

TEST_F(ListTest, WindowFollowsTheItemsAndThePlacement) {
  struct Case {
    uint8_t placement;
    int column, row;  // top-left corner for a request at (60, 15)
  };
  // 3 items, title "Things": width = "Item 000" + 4 = 12, height = 3 + 4 = 7.
  const Case cases[] = {{kListTopLeft, 60, 15}, {1, 60, 15}, {kListTopRight, 49, 15},
                        {kListBottomLeft, 60, 9}, {kListBottomRight, 49, 9}};
  for (const Case& c : cases) {
    const CellGrid before = ScreenGrid();
    ListCreate(60, 15, 70, 20, c.placement, "Things", 0);
    for (int i = 0; i < 3; ++i) ListAdd(ItemText(i), uint16_t(i + 1), kListLast);
    screen_->Push({kEsc});
    ListRun(false, {});
    const CellGrid& seen = screen_->Seen(screen_->KeysRead());
    EXPECT_EQ(seen.At(c.column, c.row).character, 201) << int(c.placement);
    EXPECT_EQ(seen.At(c.column + 11, c.row + 6).character, 188);
    EXPECT_EQ(seen.Text(c.column + 1, c.row, 10), " (3) \xCD\xCD\xCD\xCD\xCD");
    EXPECT_EQ(seen.Text(c.column + 3, c.row + 1, 6), "Things");
    EXPECT_EQ(seen.At(c.column, c.row + 2).character, 204);
    EXPECT_EQ(seen.Text(c.column + 1, c.row + 3, 10), "\xB3Item 000 ");
    EXPECT_EQ(seen.At(c.column + 2, c.row + 3).attribute, 0x70);  // the cursor bar
    EXPECT_EQ(seen.At(c.column + 2, c.row + 4).attribute, 0x1F);
    ListClose();
    EXPECT_EQ(ScreenGrid(), before);
  }
}

TEST_F(ListTest, MovingThroughAListLongerThanTheWindow) {
  struct Case {
    std::vector<KeyPress> keys;
    uint16_t key;    // the item chosen
    int firstShown;  // the item on the first row
  };
  const Case cases[] = {
      {{kUp}, 1, 0},
      {{kDown, kDown}, 3, 0},
      {std::vector<KeyPress>(7, kDown), 8, 2},
      {{kPgDn}, 6, 0},
      {{kPgDn, kPgDn}, 12, 6},
      {{kPgDn, kPgDn, kPgUp}, 7, 6},
      {{kPgDn, kPgDn, kPgUp, kPgUp}, 1, 0},
      {{kCtrlEnd}, 100, 94},
      {{kCtrlEnd, kPgDn}, 100, 94},
      {{kCtrlEnd, kDown}, 100, 94},
      {{kCtrlEnd, kUp, kCtrlHome}, 1, 0},
  };
  for (const Case& c : cases) {
    Fill(100);
    std::vector<KeyPress> keys = c.keys;
    keys.push_back(kEnter);
    EXPECT_EQ(Run(keys), c.key);
    EXPECT_EQ(KeyCurrentCode(), key::kEnter);
    EXPECT_EQ(Row(1), ItemText(c.firstShown));
    EXPECT_EQ(Mark(1), c.firstShown > 0 ? 30 : 179);
    EXPECT_EQ(Mark(6), c.firstShown < 94 ? 31 : 179);
    ListClose();
  }
}

TEST_F(ListTest, SidewaysScrolling) {
  // 14 wide: 11 cells of text; the longest item is 30 long, so the offset goes up to 19.
  ListCreate(5, 3, 14, 10, kListTopLeft, "", 0);
  ListAdd(std::string(10, 'a') + std::string(10, 'b') + std::string(10, 'c'), 1, kListLast);
  ListAdd("short", 2, kListLast);
  struct Case {
    std::vector<KeyPress> keys;
    std::string first, second;
  };
  const Case cases[] = {
      {{}, "aaaaaaaaaa\x10", "short      "},
      {{kRight}, "\x11" "aaaaaaaab\x10", "hort       "},
      {std::vector<KeyPress>(25, kRight), "\x11" "cccccccccc", "           "},
      {{kEnd, kLeft}, "\x11" "bcccccccc\x10", "           "},
      {{kCtrlRight}, "\x11" "bbbbbbbbc\x10", "           "},
      {{kCtrlRight, kCtrlRight, kCtrlRight}, "\x11" "cccccccccc", "           "},
      {{kEnd, kCtrlLeft, kCtrlLeft}, "aaaaaaaaaa\x10", "short      "},
      {{kEnd, kHome}, "aaaaaaaaaa\x10", "short      "},
  };
  for (const Case& c : cases) {
    std::vector<KeyPress> keys = c.keys;
    keys.insert(keys.begin(), kHome);  // the offset stays from run to run
    Run(keys);
    const CellGrid& seen = screen_->Seen(screen_->KeysRead());
    EXPECT_EQ(seen.Text(7, 6, 11), c.first);
    EXPECT_EQ(seen.Text(7, 7, 11), c.second);
  }
  ListClose();

  // Items shorter than the window never scroll, whatever the keys.
  ListCreate(5, 3, 40, 10, kListTopLeft, "A title wider than the items", 0);
  ListAdd("tiny", 1, kListLast);
  Run({kRight, kEnd, kCtrlRight});
  EXPECT_EQ(screen_->Seen(screen_->KeysRead()).Text(7, 6, 5), "tiny ");
}

TEST_F(ListTest, TypeAheadSearch) {
  Fill(100);
  ListAdd("Other thing", 500, kListLast);
  struct Case {
    std::vector<KeyPress> keys;
    uint16_t key;
    int bells;
  };
  const Case cases[] = {
      {{Typed('o')}, 500, 0},
      {{Typed('i'), Typed('t'), Typed('e'), Typed('m'), Typed(' '), Typed('0'), Typed('5')}, 51, 0},
      {{Typed('i'), Typed('t'), Typed('x')}, 1, 1},  // X is dropped again, the position stays
      {{kDown, Typed('z')}, 2, 1},
      {{Typed('o'), kBackspace}, 500, 1},             // nothing left to search for
      {{Typed('i'), Typed('t'), Typed('e'), Typed('m'), Typed(' '), Typed('0'), Typed('7'), Typed('x'),
        Typed('0')}, 71, 1},
  };
  for (const Case& c : cases) {
    int bells = screen_->Bells();
    std::vector<KeyPress> keys = c.keys;
    keys.insert(keys.begin(), kCtrlHome);
    keys.push_back(kEnter);
    EXPECT_EQ(Run(keys), c.key);
    EXPECT_EQ(screen_->Bells() - bells, c.bells);
  }
  // The cursor stands after the letters typed.
  Run({kCtrlHome, Typed('i'), Typed('t')});
  EXPECT_TRUE(screen_->Cursor().visible);
  EXPECT_EQ(screen_->Cursor().column, 5 + 2 + 2);
  EXPECT_FALSE(CursorVisible());
}

TEST_F(ListTest, InformationRowsCannotBeChosenOrTagged) {
  ListCreate(5, 3, 40, 10, kListTopLeft, "Users", 0);
  ListAdd("<no users configured>", 65534, kListLast);
  EXPECT_EQ(Run({kEnter, kF5, kF6, kEnter}), 65534);  // F6 asks; its argument box takes the Enter
  EXPECT_EQ(KeyCurrentCode(), key::kEsc);
  EXPECT_EQ(ListTaggedCount(), 0);
  EXPECT_EQ(RowAttr(1), 0x70);
  Run({kDown});
  EXPECT_EQ(screen_->Seen(screen_->KeysRead()).At(7, 6).attribute, 0x70);
  ListClose();

  Fill(3);
  ListAdd("<end of list>", 65000, kListLast);
  Run({kF6, kEnter, kCtrlEnd, kUp});
  EXPECT_EQ(ListTaggedCount(), 3);
  EXPECT_EQ(RowAttr(4), 0x4F);
  EXPECT_EQ(RowAttr(1), 0x1A);
}

TEST_F(ListTest, Tagging) {
  Fill(30);
  Run({kF5, kDown, kF5});  // tags 1 and 3; F5 moves down
  EXPECT_EQ(ListTaggedCount(), 2);
  EXPECT_EQ(ListTagged(1), 1);
  EXPECT_EQ(ListTagged(2), 3);
  EXPECT_EQ(ListTagged(0), 0);
  EXPECT_EQ(ListTagged(3), 0);
  const CellGrid& seen = screen_->Seen(screen_->KeysRead());
  EXPECT_EQ(seen.Text(6, 3, 10), " (30) (2) ");
  EXPECT_EQ(seen.At(12, 3).attribute, 0x1A);
  EXPECT_EQ(seen.At(7, 6).attribute, 0x1A);  // tagged
  EXPECT_EQ(seen.At(7, 9).attribute, 0x70);  // the cursor on item 4
  EXPECT_EQ(Run({kUp, kEnter}), 3);
  EXPECT_EQ(screen_->Seen(screen_->KeysRead()).At(7, 8).attribute, 0xF0);  // the cursor on a tagged item

  EXPECT_EQ(Run({kCtrlEnd, kAltPgUp, kEnter}), 3);
  EXPECT_EQ(Run({kAltPgUp, kEnter}), 1);
  EXPECT_EQ(Run({kAltPgUp, kEnter}), 1);  // none above: stays
  EXPECT_EQ(Run({kAltPgDn, kEnter}), 3);
  EXPECT_EQ(Run({kAltPgDn, kEnter}), 3);  // none below: back where it was
  EXPECT_EQ(Run({kAltPgDn, kUp, kEnter}), 2);

  // F6 and F7 with an argument: every item containing it, in any case.
  Run({kF7, kEnter});  // an empty argument untags all
  EXPECT_EQ(ListTaggedCount(), 0);
  Run({kF6, Typed('m'), Typed(' '), Typed('0'), Typed('2'), kEnter});  // "M 02": 20-29
  EXPECT_EQ(ListTaggedCount(), 10);
  Run({kF7, Typed('5'), kEnter, kF6, Typed('x'), kEsc});  // Esc in the box changes nothing
  EXPECT_EQ(ListTaggedCount(), 9);
  ListUntag(21);
  EXPECT_EQ(ListTagged(1), 22);

  // Without tagging F5 only ends the run when the caller asked for it.
  Run({kF5}, true);
  EXPECT_EQ(KeyCurrentCode(), key::kEsc);
  Run({kF5}, true, {key::kF5, key::kDel});
  EXPECT_EQ(KeyCurrentCode(), key::kF5);
  Run({kDel});
  EXPECT_EQ(KeyCurrentCode(), key::kEsc);
  EXPECT_EQ(ListTaggedCount(), 8);
  Run({{key::kF1, 0}}, true, {key::kF1});  // no help topic: F1 is the caller's
  EXPECT_EQ(KeyCurrentCode(), key::kF1);
}

TEST_F(ListTest, AddingAndSorting) {
  ListCreate(5, 3, 40, 10, kListTopLeft, "", 0);
  ListAdd("m", 1, kListLast);
  ListAdd("c", 2, kListFirst);
  ListAdd("x", 3, kListLast);
  ListAdd("d", 4, kListSorted);  // before the first not smaller: between c and m
  ListAdd("z", 5, 3);            // other modes add nothing
  ListAdd("z", 6, 9);
  EXPECT_EQ(ListCount(), 4);
  std::string order;
  for (uint16_t k = 1; k <= 6; ++k) order += ListText(k);
  EXPECT_EQ(order, "mcxd");
  ListClose();

  ListCreate(5, 3, 40, 20, kListTopLeft, "", 0);
  const char* texts[] = {"beta", "Beta", "_under", "Alpha", "BETA", "Beta", "123", "", "zeta", "Zeta"};
  for (int i = 0; i < 10; ++i) ListAdd(texts[i], uint16_t(i + 1), kListLast);
  ListSort();
  EXPECT_NE(screen_->Shown().Text(1, 13, 80).find("Sorting... \xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1 (100%)"),
            std::string::npos);
  EXPECT_EQ(ScreenGrid().Text(1, 13, 80), std::string(80, '\xB0'));  // the box is gone
  // Capitals first, lower case after them all; equal texts keep their order.
  std::string shown;
  Run({});
  for (int row = 1; row <= 10; ++row) shown += screen_->Seen(screen_->KeysRead()).Text(7, 5 + row, 7) + "|";
  EXPECT_EQ(shown, "       |123    |Alpha  |BETA   |Beta   |Beta   |Zeta   |_under |beta   |zeta   |");
  EXPECT_EQ(ListText(6), "Beta");
  ListDelete(6);
  int flushes = screen_->Flushes();
  ListSort();  // in strict order: no box at all
  EXPECT_EQ(screen_->Flushes(), flushes);
}

TEST_F(ListTest, TheFullListRefusesMore) {
  ListCreate(5, 3, 40, 10, kListTopLeft, "", 0);
  for (int i = 0; i < 65536; ++i) ListAdd("x", uint16_t(i), kListLast);
  EXPECT_EQ(ListCount(), 65535);
  EXPECT_EQ(Run({kCtrlEnd, kEnter}), 65534);
}

TEST_F(ListTest, LowMemoryRefusesItemsAndSaysSoAtEveryRun) {
  ListCreate(5, 3, 40, 10, kListTopLeft, "", 0);
  ListAdd("kept", 1, kListLast);
  SetFreeMemoryOverride(4095);
  ListAdd("refused", 2, kListLast);
  ListAdd("refused", 3, kListLast);
  SetFreeMemoryOverride(5000);
  ListAdd("kept too", 4, kListLast);
  ListLowMemorySet(10000);
  ListAdd("refused", 5, kListLast);
  ListLowMemorySet(4096);
  EXPECT_EQ(ListCount(), 2);
  for (int run = 0; run < 2; ++run) {
    int first = screen_->KeysRead() + 1;
    Run({});
    std::string box = screen_->Seen(first).Text(1, 10, 80) + screen_->Seen(first).Text(1, 11, 80);
    EXPECT_NE(box.find("There was not enough memory to show all the 5 items for this list."), std::string::npos) << box;
    EXPECT_NE(box.find("You will only see the first 2 items."), std::string::npos) << box;
  }
}

TEST_F(ListTest, ChangesBetweenRunsKeepTheCursor) {
  struct Case {
    std::vector<KeyPress> keys;  // where the cursor is
    std::vector<uint16_t> deleted;
    uint16_t current;            // afterwards
  };
  const Case cases[] = {
      {{kDown, kDown}, {1}, 3},                    // before the cursor, window at the top
      {{std::vector<KeyPress>(10, kDown)}, {2}, 11},  // before the cursor, window scrolled
      {{kDown}, {5}, 2},                           // after it
      {{kCtrlEnd, kUp}, {20}, 19},                 // the last item while the end is shown
      {{kCtrlEnd}, {20}, 19},                      // the cursor's own item, the last one
      {{kCtrlEnd}, {20, 19, 18, 17, 16, 15}, 14},  // the window shrinks below its height
      {{kCtrlEnd}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 20},
  };
  for (const Case& c : cases) {
    const CellGrid before = ScreenGrid();
    Fill(20);
    Run(c.keys);
    for (uint16_t k : c.deleted) ListDelete(k);
    EXPECT_EQ(Run({kEnter}), c.current);
    // The bar stays inside the window.
    const CellGrid& seen = screen_->Seen(screen_->KeysRead());
    int bars = 0;
    for (int row = 6; row <= 11; ++row) bars += seen.At(7, row).attribute == 0x70;
    EXPECT_EQ(bars, 1);
    ListClose();
    EXPECT_EQ(ScreenGrid(), before);  // also after the window shrank
  }

  // ListGoto puts the item near the middle, or the end of the list in view.
  Fill(100);
  EXPECT_TRUE(ListGoto(50));
  EXPECT_EQ(Run({kEnter}), 50);
  EXPECT_EQ(Row(1), ItemText(47));
  EXPECT_TRUE(ListGoto(99));
  EXPECT_EQ(Run({kEnter}), 99);
  EXPECT_EQ(Row(6), ItemText(99));
  EXPECT_FALSE(ListGoto(1000));

  ListTextSet(99, "Renamed and much longer than before, so the window grows");
  EXPECT_EQ(ListText(99), "Renamed and much longer than before, so the window grows");
  EXPECT_EQ(ListText(1000), "");
  Run({});
  EXPECT_EQ(screen_->Seen(screen_->KeysRead()).At(5 + 39, 3).character, 187);  // as wide as allowed
}

TEST_F(ListTest, TwoListsAtOnce) {
  const CellGrid before = ScreenGrid();
  Fill(5);
  Run({});
  ListCreate(40, 3, 30, 10, kListTopLeft, "Others", 0);
  ListAddBelow("added below", 77, kListLast);
  ListAdd("mine", 1, kListLast);
  EXPECT_TRUE(ListHasKeyBelow(77));
  EXPECT_TRUE(ListHasKeyBelow(5));
  EXPECT_FALSE(ListHasKeyBelow(6));
  EXPECT_EQ(ListCount(), 1);
  Run({});
  ListClose();
  EXPECT_EQ(ListCount(), 6);
  EXPECT_EQ(ListText(77), "added below");
  ListClose();
  EXPECT_EQ(ScreenGrid(), before);
}

}  // namespace
}  // namespace korv
