// The screen library's menu and a pick list of 20,000 items on a real terminal (tmux):
// choosing from the menu by typing, paging, searching, tagging, choosing and leaving.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::TmuxSession;

// The first item row of the list window at (3, 3).
std::string FirstItem(const std::string& screen) {
  size_t line = 0;
  for (int row = 1; row < 6; ++row) line = screen.find('\n', line) + 1;
  return screen.substr(line, screen.find('\n', line) - line);
}

TEST(Krvuidemo, MenuAndALongPickList) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux(80, 25, KRVUIDEMO);
  ASSERT_TRUE(tmux.WaitForText("Exit program")) << tmux.Screen();

  // "L" finds "Long pick list" from the last entry.
  tmux.Keys("End");
  tmux.Literal("l");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("(20000)")) << tmux.Screen();
  std::string first = FirstItem(tmux.Screen());
  EXPECT_NE(first.find("AMIGA.ADS."), std::string::npos) << first;

  tmux.Keys("NPage");
  tmux.Keys("NPage");
  ASSERT_TRUE(tmux.WaitFor([&] { return FirstItem(tmux.Screen()).find("\u25B2") != std::string::npos; }))
      << tmux.Screen();  // the mark: items above

  tmux.Literal("z2.t");
  ASSERT_TRUE(tmux.WaitForText("Z2.TECH.")) << tmux.Screen();
  tmux.Keys("F5");
  tmux.Keys("F5");
  ASSERT_TRUE(tmux.WaitForText("(20000) (2)")) << tmux.Screen();
  tmux.Keys("Up");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Chosen: Z2.TECH.")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("2 tagged"));

  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Chosen") == std::string::npos; }));
  tmux.Keys("F7");
  ASSERT_TRUE(tmux.WaitForText("Untag argument?")) << tmux.Screen();
  tmux.Keys("Enter");  // empty: every item
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("(20000) (2)") == std::string::npos; }))
      << tmux.Screen();

  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("(20000)") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("End");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForEnd()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitCode(), "0");
  std::string modes = tmux.TerminalModes();
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
}

}  // namespace
}  // namespace korv
