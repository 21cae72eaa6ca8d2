// The area, user, mailing list and group editors on a real terminal, on the demo system: an area
// and a user edited and written, a user's subscriptions shown, the other two editors opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/tempdir.h"
#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::TempDir;
using test::TmuxSession;

// krvconf on the demo system, past its release notice at the main menu.
class EditorTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(std::system(("cd '" + demo.path() + "' && " KRVDEMO " . >/dev/null 2>&1").c_str()), 0);
    tmux = std::make_unique<TmuxSession>(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVCONF "\"");
    ASSERT_TRUE(tmux->WaitForText("There must be a limit to the number of features..")) << tmux->Screen();
    tmux->Keys("x");
    ASSERT_TRUE(tmux->WaitForText("Main Menu")) << tmux->Screen();
  }
  // Waits until text has left the screen.
  bool Gone(const std::string& text) {
    return tmux->WaitFor([&] { return tmux->Screen().find(text) == std::string::npos; });
  }
  // From the main menu: Escape, and Yes to "Quit?"; the editor ends well.
  void Quit() {
    tmux->Keys("Escape");
    ASSERT_TRUE(tmux->WaitForText("Quit?")) << tmux->Screen();
    tmux->Keys("Enter");
    ASSERT_TRUE(tmux->WaitForEnd());
    EXPECT_EQ(tmux->ExitCode(), "0");
  }

  TempDir demo;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(EditorTerminal, EditAnAreaOfTheDemo) {
  tmux->Keys("Down Enter");  // Area definitions
  ASSERT_TRUE(tmux->WaitForText("Select group(s)")) << tmux->Screen();
  tmux->Keys("Enter");  // group A
  ASSERT_TRUE(tmux->WaitForText("Configured Areas for group(s) A")) << tmux->Screen();
  ASSERT_TRUE(tmux->WaitForText("FIDO.TECH")) << tmux->Screen();
  EXPECT_EQ(tmux->Screen().find("FIDO.HUMOR"), std::string::npos) << "group B is not listed";
  tmux->Keys("Down Enter");  // FIDO.TECH
  ASSERT_TRUE(tmux->WaitForText("Hardware and software")) << tmux->Screen();
  tmux->Keys("Up Up Up");  // from Subscribers to Comment
  tmux->Literal("Edited on a terminal");
  tmux->Keys("Enter Escape");
  ASSERT_TRUE(Gone("Fido name")) << tmux->Screen();
  tmux->Keys("Escape");
  ASSERT_TRUE(tmux->WaitForText("Select group(s)")) << tmux->Screen();
  tmux->Keys("Escape");
  ASSERT_TRUE(Gone("Select group(s)")) << tmux->Screen();
  Quit();
  const std::string base = demo.Read("AREABASE.TDB");
  EXPECT_NE(base.find("Edited on a terminal"), std::string::npos);
  EXPECT_EQ(base.find("Hardware and software"), std::string::npos);
}

TEST_F(EditorTerminal, EditAUserAndOpenTheListAndGroupEditors) {
  tmux->Keys("Down Down Enter");  // User definitions
  ASSERT_TRUE(tmux->WaitForText("Configured users")) << tmux->Screen();
  ASSERT_TRUE(tmux->WaitForText("(Anna Uplink)")) << tmux->Screen();
  ASSERT_TRUE(tmux->WaitForText("smtpgate (SMTP interface)")) << tmux->Screen();
  tmux->Keys("Enter");  // the first line: a Fido style user, on "Subscribed to"
  ASSERT_TRUE(tmux->WaitForText("[Fido style user]")) << tmux->Screen();
  tmux->Keys("Enter");
  ASSERT_TRUE(tmux->WaitForText("Areas subscribed to")) << tmux->Screen();
  tmux->Keys("Escape");
  ASSERT_TRUE(Gone("Areas subscribed to")) << tmux->Screen();
  tmux->Keys("Up Up");  // Organization
  tmux->Literal("Edited on a terminal");
  tmux->Keys("Enter Escape");
  ASSERT_TRUE(Gone("[Fido style user]")) << tmux->Screen();
  tmux->Keys("Escape");
  ASSERT_TRUE(Gone("Configured users")) << tmux->Screen();
  tmux->Keys("Down Enter");  // Mailing list definitions
  ASSERT_TRUE(tmux->WaitForText("korvane-users")) << tmux->Screen();
  tmux->Keys("Escape");
  ASSERT_TRUE(Gone("korvane-users")) << tmux->Screen();
  tmux->Keys("Down Enter");  // Group descriptions
  ASSERT_TRUE(tmux->WaitForText("Group descriptions list")) << tmux->Screen();
  ASSERT_TRUE(tmux->WaitForText("A: Fidonet backbone echoes")) << tmux->Screen();
  tmux->Keys("Escape");
  ASSERT_TRUE(Gone("Group descriptions list")) << tmux->Screen();
  Quit();
  EXPECT_NE(demo.Read("USERBASE.TDB").find("Edited on a terminal"), std::string::npos);
}

}  // namespace
}  // namespace korv
