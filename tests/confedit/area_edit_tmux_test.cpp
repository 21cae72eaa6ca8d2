// The area editor on a real terminal, on the demo system: an area edited and written.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/tempdir.h"
#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::TempDir;
using test::TmuxSession;

// Runs the demo builder and the editor binaries named by KRVDEMO and KRVCONF in a temporary
// directory; the test skips where tmux is missing.
TEST(AreaEditorTerminal, EditAnAreaOfTheDemo) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempDir demo;
  // The demo system is built into the temporary directory; its output is discarded and only the
  // exit status is checked.
  ASSERT_EQ(std::system(("cd '" + demo.path() + "' && " KRVDEMO " . >/dev/null 2>&1").c_str()), 0);
  // An 80 by 25 terminal, the size the scripted screen tests read. With exec the editor replaces
  // the shell, so the session's exit code is the editor's.
  TmuxSession tmux(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVCONF "\"");
  // The editor runs on its own in tmux, so every step waits for expected text before sending the
  // next keys.
  ASSERT_TRUE(tmux.WaitForText("There must be a limit to the number of features..")) << tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  tmux.Keys("Down Enter");  // Area definitions
  ASSERT_TRUE(tmux.WaitForText("Select group(s)")) << tmux.Screen();
  tmux.Keys("Enter");  // group A
  ASSERT_TRUE(tmux.WaitForText("Configured Areas for group(s) A")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText("FIDO.TECH")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("FIDO.HUMOR"), std::string::npos) << "group B is not listed";
  tmux.Keys("Down Enter");  // FIDO.TECH
  ASSERT_TRUE(tmux.WaitForText("Hardware and software")) << tmux.Screen();
  tmux.Keys("Up Up Up");  // from Subscribers to Comment
  tmux.Literal("Edited on a terminal");
  tmux.Keys("Enter Escape");
  // The form has closed once "Fido name" is no longer on the screen.
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Fido name") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Select group(s)")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Select group(s)") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Quit?"));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
  // After the editor exits, the area base on disk must hold the new comment and no longer the old
  // one.
  const std::string base = demo.Read("AREABASE.TDB");
  EXPECT_NE(base.find("Edited on a terminal"), std::string::npos);
  EXPECT_EQ(base.find("Hardware and software"), std::string::npos);
}

}  // namespace
}  // namespace korv
