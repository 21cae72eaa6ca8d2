// Menus through scripted keys: the window, the bar, the result codes and type-ahead search.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/screen_fixture.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keys.h"

namespace korv {
namespace {

using test::ScreenTest;

// Enter and Esc carry their characters. Backspace is used to take back a type-ahead letter.
constexpr KeyPress kEnter{key::kEnter, 13}, kEsc{key::kEsc, 27};
constexpr KeyPress kUp{key::kUp, 0}, kDown{key::kDown, 0}, kHome{key::kHome, 0}, kEnd{key::kEnd, 0};
constexpr KeyPress kPgUp{key::kPgUp, 0}, kPgDn{key::kPgDn, 0}, kBackspace{key::kBackspace, 8};
KeyPress Typed(char c) { return {0, uint8_t(c)}; }

class MenuTest : public ScreenTest {
 protected:
  // Creates the menu with its corner and title, adds the entries in order, and draws it.
  void Open(const std::vector<std::string>& entries, int column = 10, int row = 5, const std::string& title = "Main") {
    MenuCreate(column, row, title);
    for (const std::string& e : entries) MenuAdd(e);
    MenuOpen();
  }
  // Queues the keys and runs the menu, returning its result code.
  int Run(const std::vector<KeyPress>& keys) {
    for (KeyPress k : keys) screen_->Push({k});
    return MenuRun();
  }
};

TEST_F(MenuTest, WindowBarAndTheChosenEntry) {
  const CellGrid before = ScreenGrid();
  Open({"Alpha", "Beta longer entry"});
  // The longest entry with a blank on each side is 19 cells, and the frame adds two.
  int width = 21;  // " Beta longer entry " and the frame
  EXPECT_EQ(Char(10, 5), 201);
  EXPECT_EQ(Char(10 + width - 1, 5), 187);
  EXPECT_EQ(Char(10, 7), 204);
  EXPECT_EQ(Char(10 + width - 1, 7), 185);
  EXPECT_EQ(Char(10, 10), 200);
  // The title row is 6, the divider row 7, the entries rows 8 and 9, and the bottom frame row 10.
  // The title is centred: 10 + (21 − 6 − 2) / 2 + 1 = 17.
  EXPECT_EQ(Text(10 + (width - 6 - 2) / 2 + 1, 6, 6), " Main ");
  EXPECT_EQ(Attr(11, 6), 0x1E);

  // The result is kMenuFirst plus the entry's index.
  EXPECT_EQ(Run({kDown, kEnter}), kMenuFirst + 1);
  const CellGrid& running = screen_->Seen(screen_->KeysRead());  // at Enter
  EXPECT_EQ(running.Text(11, 9, width - 2), " Beta longer entry ");
  EXPECT_EQ(running.At(11, 9).attribute, 0x70);  // the bar
  EXPECT_EQ(running.At(11, 8).attribute, 0x1F);
  EXPECT_EQ(running.Text(11, 8, width - 2), " Alpha" + std::string(13, ' '));
  EXPECT_EQ(running.Text(1, 25, 8), " F1 Help");
  EXPECT_EQ(KeyCurrentCode(), key::kEnter);
  // Left: the chosen entry stays marked, the frame inactive, the key-help row back.
  EXPECT_EQ(Attr(11, 9), 0x1E);
  EXPECT_EQ(Attr(10, 5), 0x1F);
  EXPECT_EQ(Text(1, 25, 8), before.Text(1, 25, 8));

  // MenuRun works again on a menu that is still open, without a new MenuOpen.
  EXPECT_EQ(Run({kUp, kEnter}), kMenuFirst);  // run again on the open menu
  EXPECT_EQ(screen_->Seen(screen_->KeysRead()).At(11, 8).attribute, 0x70);
  MenuClose();
  EXPECT_EQ(ScreenGrid(), before);
}

TEST_F(MenuTest, MovementKeys) {
  struct Case {
    std::vector<KeyPress> keys;
    int result;
  };
  const Case cases[] = {
      {{kUp}, 130},         {{kDown, kDown, kDown, kDown}, 133}, {{kEnd}, 133}, {{kPgDn, kUp}, 132},
      {{kEnd, kHome}, 130}, {{kEnd, kPgUp, kDown}, 131},         {{kEsc}, kMenuEsc},
  };
  for (const Case& c : cases) {
    Open({"one", "two", "three", "four"});
    std::vector<KeyPress> keys = c.keys;
    if (c.result != kMenuEsc) keys.push_back(kEnter);
    EXPECT_EQ(Run(keys), c.result);
    MenuClose();
  }
}

TEST_F(MenuTest, TypeAheadSearch) {
  struct Case {
    std::vector<std::string> entries;
    std::vector<KeyPress> keys;
    int result;
    int bells;
  };
  // Typed letters are matched in order, with later letters allowed further along the text. A
  // letter that matches nothing rings the bell and leaves the bar where it was. Backspace takes
  // back the last letter. A movement key ends the search, so the next letter starts a new one.
  const Case cases[] = {
      {{"Yes", "No"}, {Typed('n')}, 131, 0},
      {{"Yes", "No"}, {Typed('q')}, 130, 1},                      // nothing starts with Q
      {{"Yes", "No"}, {kDown, Typed('q')}, 131, 1},               // and the bar stays
      {{"Import/export menu", "Exit program"}, {Typed('e')}, 131, 0},
      {{"Import/export menu", "Exit program"}, {Typed('e'), Typed('p')}, 131, 0},  // E????P
      {{"Import/export menu", "Exit program"}, {Typed('i'), Typed('x')}, 130, 0},  // I???????X
      {{"Import/export menu", "Exit program"}, {Typed('e'), Typed('q')}, 131, 1},
      {{"Alpha", "Beta", "Bolt"}, {Typed('b'), Typed('o'), kBackspace, Typed('e')}, 131, 0},
      {{"Alpha", "Beta", "Bolt"}, {Typed('b'), Typed('o'), kUp, Typed('a')}, 130, 0},
  };
  for (const Case& c : cases) {
    Open(c.entries);
    int bells = screen_->Bells();
    std::vector<KeyPress> keys = c.keys;
    keys.push_back(kEnter);
    EXPECT_EQ(Run(keys), c.result) << c.entries[0];
    EXPECT_EQ(screen_->Bells() - bells, c.bells) << c.entries[0];
    MenuClose();
  }

  // While letters are typed the cursor stands on the row of the entry found.
  Open({"Alpha", "Beta"}, 10, 5);
  // After 'b' the cursor is visible at row 9, column 12, on the entry found. Leaving hides it
  // again.
  Run({Typed('b'), kEsc});
  EXPECT_TRUE(screen_->Cursor().visible);
  EXPECT_EQ(screen_->Cursor().row, 9);
  EXPECT_EQ(screen_->Cursor().column, 12);
  EXPECT_FALSE(CursorVisible());
  MenuClose();
}

TEST_F(MenuTest, CentredMenusAskYesNoAndHelp) {
  Open({"a", "b", "c"}, 10, kMenuCentred);
  // A centred menu of three entries is 7 rows high, so its top is at 25/2 − 7/2 = 9.
  EXPECT_EQ(Char(10, 25 / 2 - 7 / 2), 201);
  MenuClose();

  HelpFileSet("");
  // F1 asks for help, and with no help file a message box appears. Esc closes it, then 'y' picks
  // Yes, giving 130.
  screen_->Push({{key::kF1, 0}, kEsc, Typed('y'), kEnter});
  EXPECT_EQ(AskYesNo("Delete this area?", 5), 130);
  EXPECT_EQ(screen_->Seen(screen_->KeysRead()).At(40 - 17 / 2, 10).character, 201);
  // KeysRead() − 2 is the screen when that Esc was read, with the help box still showing.
  std::string box = screen_->Seen(screen_->KeysRead() - 2).Text(1, 11, 80);
  EXPECT_NE(box.find("Helpfile not assigned!"), std::string::npos) << box;
}

}  // namespace
}  // namespace korv
