/*
 * Drives the utility's interactive menu with scripted keystrokes on a default system. SetUp
 * installs a ScriptedBackend before ScreenOpen and keeps a raw pointer to it, so each test can
 * queue keys that MenuMode then reads in order. The log file is seeded with one old line so that
 * shrinking has content to act on, and TearDown closes the screen before the database fixture is
 * torn down.
 */
#include <gtest/gtest.h>

#include "tests/tdb/database_fixture.h"
#include "ui/backend_scripted.h"
#include "ui/screen.h"
#include "util/dispatch.h"

namespace korv::util {
namespace {

// Key stands for a special key by its code with no character; Char stands for a typed character
// with code 0.
KeyPress Key(uint8_t code) { return KeyPress{code, 0}; }
KeyPress Char(char c) { return KeyPress{0, uint8_t(c)}; }

class MenuTest : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDefaultSystem());
    Config().logFileName = cwd / "KORVANE.LOG";
    cwd.Write("KORVANE.LOG", "12:00:00 an old line\r\n");
    auto backend = std::make_unique<ScriptedBackend>();
    screen = backend.get();
    ScreenUseBackend(std::move(backend));
    ScreenOpen("Korvane Util", "0.92 gamma");
  }
  void TearDown() override {
    ScreenClose();
    DatabaseTest::TearDown();
  }
  ScriptedBackend* screen = nullptr;
};

// The queued keys add up to 1 + 6 + 3 + 1 + 3 + 2 = 16, which is the count KeysRead must report
// once the menu has ended.
TEST_F(MenuTest, ShrinkLogAsksTheDaysAndQuitAsksToo) {
  CommandLine cl;
  screen->Push({Char('x')});                                  // the release notice
  // The six Downs reach the menu entry that the following Enter opens.
  for (int i = 0; i < 6; ++i) screen->Push({Key(key::kDown)});
  screen->Push({Key(key::kEnter), Char('3'), Key(key::kEnter)});  // Shrink logfile, 3 days
  screen->Push({Char('x')});                                  // the shrink's "press any key"
  screen->Push({Key(key::kEsc), Key(key::kDown), Key(key::kEnter)});  // Quit? No
  screen->Push({Key(key::kEsc), Key(key::kEnter)});           // Quit? Yes
  MenuMode(cl);
  EXPECT_EQ(cl.daysToKeep, 3);
  EXPECT_NE(LogText().find(" Shrinked the logfile to 3 history days\r\n"), std::string::npos);
  EXPECT_EQ(screen->KeysRead(), 16);  // every key was used: the menu ended at the second Quit?
}

// An Esc in the days dialog starts no shrink and leaves cl.daysToKeep at 7; the last two keys then
// quit through "Yes".
TEST_F(MenuTest, EscInTheDaysDialogStartsNothing) {
  CommandLine cl;
  screen->Push({Char('x')});
  for (int i = 0; i < 6; ++i) screen->Push({Key(key::kDown)});
  screen->Push({Key(key::kEnter), Key(key::kEsc)});
  screen->Push({Key(key::kEsc), Key(key::kEnter)});
  MenuMode(cl);
  EXPECT_EQ(cl.daysToKeep, 7);
  EXPECT_EQ(LogText().find("Shrinked"), std::string::npos);
}

}  // namespace
}  // namespace korv::util
