// The tester by hand, in tmux on the demo system and its ROUTE.TDB: the menu, both forms with
// F10, the values kept between simulations, the about box and the log file.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/tempdir.h"
#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::TempDir;
using test::TmuxSession;

// The log's lines from the last start on, without their time and without empty lines.
std::vector<std::string> LogSinceStart(const std::string& log) {
  std::vector<std::string> lines;
  // The start is the beginning of the last "Starting KrvTest" line, or the whole log if no newline
  // precedes it.
  const size_t start = log.rfind('\n', log.rfind("Starting KrvTest"));
  std::istringstream in(log.substr(start == std::string::npos ? 0 : start + 1));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first 9 characters are the time.
    if (!line.empty()) lines.push_back(line.substr(9));
  }
  return lines;
}

class KrvtestScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without tmux the test is skipped. Otherwise the demo system is first built in the temporary
    // directory.
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(std::system(("cd '" + demo.path() + "' && " KRVDEMO " . >/dev/null").c_str()), 0);
  }
  size_t LogCount(const std::string& text) {
    const std::string log = demo.Read("KORVANE.LOG");
    size_t n = 0;
    // Searching on from at + 1 counts every occurrence, overlapping ones too.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  TempDir demo;
};

TEST_F(KrvtestScreenTest, FormsRouteWithF10AndKeepTheirValues) {
  TmuxSession tmux(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVTEST "\"");
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  // The first menu entry opens the netmail form.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("From User")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Esc Return  \u2191\u2193 Select  Enter Edit    --> F10 Execute <--"), std::string::npos)
      << tmux.Screen();
  tmux.Literal("Bert");
  tmux.Keys("Enter Down");
  // Blanks and a ".0" point are accepted. The form then shows the address normalised, checked
  // below.
  tmux.Literal("  2:280/101.0 ");  // the check shows the address as it parses
  tmux.Keys("Enter Down");
  tmux.Literal("Postmaster");
  tmux.Keys("Enter Down");
  tmux.Literal("2:280/1");
  // Enter ends the edit, and each F10 runs one simulation, so two decisions are awaited in the
  // log.
  tmux.Keys("Enter F10 F10");
  ASSERT_TRUE(tmux.WaitFor([&] { return LogCount("Target: ") == 2; })) << demo.Read("KORVANE.LOG");
  EXPECT_NE(tmux.Screen().find("From AKA  2:280/101 "), std::string::npos) << tmux.Screen();
  // Twice the same message, each from a fresh one: no loop.
  const std::vector<std::string> netmail = {"-- Processing Simulated Netmail --", "Mapping: \"Postmaster\" -> \"Demo Sysop\"",
                                            "Target: Import in netmail area"};
  // The tester's start line comes first in the expected log.
  std::vector<std::string> expected = {"Starting KrvTest v0.92 gamma"};
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), netmail.begin(), netmail.end());
  EXPECT_EQ(LogSinceStart(demo.Read("KORVANE.LOG")), expected);

  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  tmux.Keys("Enter");  // the netmail form again, with its values
  ASSERT_TRUE(tmux.WaitForText("To User   Postmaster")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  // The second entry is the e-mail form, whose .D file already holds a From: line.
  tmux.Keys("Down Enter");
  ASSERT_TRUE(tmux.WaitForText(".D file: From: Example Sender <sender@example.invalid>")) << tmux.Screen();
  // The typed text is the rmail address.
  tmux.Literal("carla@korvane.example");
  tmux.Keys("Enter F10");
  ASSERT_TRUE(tmux.WaitFor([&] { return LogCount("Target: ") == 3; })) << demo.Read("KORVANE.LOG");
  expected.insert(expected.end(), {"-- Processing Simulated E-mail --",
                                   "Mapping: carla@korvane.example -> Carla_Point@p5.korvane.example",
                                   "Found e-mail for 2:280/1.5", "Translating Mail -> Netmail",
                                   "Netmail: From: \"Example Sender\"%2:280/1", "           To: \"Carla Point\"%2:280/1.5",
                                   "Target: Fido style user"});
  EXPECT_EQ(LogSinceStart(demo.Read("KORVANE.LOG")), expected);

  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  // Escape on the main menu ends the program. The exit code is compared as text.
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
  expected.push_back("Ending program");
  EXPECT_EQ(LogSinceStart(demo.Read("KORVANE.LOG")), expected);
}

TEST_F(KrvtestScreenTest, RoutingTablesAboutBoxAndExitEntry) {
  TmuxSession tmux(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVTEST "\"");
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  // The third menu entry shows the routing tables.
  tmux.Keys("Down Down Enter");
  ASSERT_TRUE(tmux.WaitForText("Routing Tables")) << tmux.Screen();
  std::string screen = tmux.Screen();
  for (const char* text : {"\u2502--- when routing a netmail (triggers only one!) ---", "\u2502if ToName = \"Sysop\"",
                           "\u2502   change ToName to Demo Sysop", " Esc Return  \u2191\u2193 Select  Enter Accept"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  tmux.Keys("NPage NPage");  // the cursor to the page's foot, then a page on
  ASSERT_TRUE(tmux.WaitForText("Route example.org via smtpgate (SMTP)")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("\u2502    to=Carla_Point@p5.korvane.example"), std::string::npos) << tmux.Screen();
  // Ctrl+End jumps to the table's last line.
  tmux.Keys("C-End");
  ASSERT_TRUE(tmux.WaitForText("--- end of domain routing table ---")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("p#.f#.n#.z#.<any system domain address> is automatically detected and gated"),
            std::string::npos);
  tmux.Keys("Escape");
  // The main menu is already on screen, so waiting for the viewer to close keeps the next wait
  // from succeeding too early.
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Routing Tables") == std::string::npos; }));
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  tmux.Keys("Down Enter");  // the menu stayed open, at "Routing tables"
  ASSERT_TRUE(tmux.WaitForText("Mode        : Real")) << tmux.Screen();
  screen = tmux.Screen();
  for (const char* text : {"KrvTest", "Version number 0.92 gamma", "Compiled at 14/10/1996 10:14:00",
                           "Free memory : ", " Press any key to continue..."})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  // Any key closes the about box.
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Mode        : Real") == std::string::npos; }));
  tmux.Keys("Down Enter");  // Exit program
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
}

}  // namespace
}  // namespace korv
