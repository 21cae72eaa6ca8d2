// The user, mailing list and group editors on a real terminal, on the demo system: a user's
// subscriptions shown and its organization edited and written, then the other two editors
// opened from the main menu.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/tempdir.h"
#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::TempDir;
using test::TmuxSession;

TEST(UserEditorTerminal, EditAUserOfTheDemo) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempDir demo;
  ASSERT_EQ(std::system(("cd '" + demo.path() + "' && " KRVDEMO " . >/dev/null 2>&1").c_str()), 0);
  TmuxSession tmux(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVCONF "\"");
  ASSERT_TRUE(tmux.WaitForText("There must be a limit to the number of features..")) << tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  tmux.Keys("Down Down Enter");  // User definitions
  ASSERT_TRUE(tmux.WaitForText("Configured users")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText("(Anna Uplink)")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText("smtpgate (SMTP interface)")) << tmux.Screen();
  tmux.Keys("Enter");  // the first line: a Fido style user, on "Subscribed to"
  ASSERT_TRUE(tmux.WaitForText("[Fido style user]")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Areas subscribed to")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Areas subscribed to") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Up Up");  // Organization
  tmux.Literal("Edited on a terminal");
  tmux.Keys("Enter Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("[Fido style user]") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Configured users") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Down Enter");  // Mailing list definitions
  ASSERT_TRUE(tmux.WaitForText("korvane-users")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("korvane-users") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Down Enter");  // Group descriptions
  ASSERT_TRUE(tmux.WaitForText("Group descriptions list")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText("A: Fidonet backbone echoes")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Group descriptions list") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Quit?"));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
  EXPECT_NE(demo.Read("USERBASE.TDB").find("Edited on a terminal"), std::string::npos);
}

}  // namespace
}  // namespace korv
