// The key check program on a real terminal (tmux): key decoding, colours, terminal size and
// giving the terminal back.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::TmuxSession;

class Krvkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips every test in this fixture when no tmux is installed.
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

struct KeyCase {
  std::string keys;  // tmux key names, or text typed as it is when literal
  // code -1 marks input the program refuses; it shows no line for it.
  int code, character;
  bool literal = false;
};

// Lists each key with the code and character the program is expected to report.
std::vector<KeyCase> KeyCases() {
  std::vector<KeyCase> cases = {
      {"Up", 17, 0},          {"Down", 20, 0},       {"Left", 11, 0},       {"Right", 14, 0},
      {"Home", 26, 0},        {"End", 23, 0},        {"PPage", 35, 0},      {"NPage", 38, 0},
      {"IC", 32, 0},          {"DC", 29, 0},         {"C-Up", 18, 0},       {"C-Down", 21, 0},
      {"C-Left", 12, 0},      {"C-Right", 15, 0},    {"C-Home", 27, 0},     {"C-End", 24, 0},
      {"C-PPage", 36, 0},     {"C-NPage", 39, 0},    {"C-IC", 33, 0},       {"C-DC", 30, 0},
      {"M-Up", 19, 0},        {"M-Down", 22, 0},     {"M-Left", 13, 0},     {"M-Right", 16, 0},
      {"M-Home", 28, 0},      {"M-End", 25, 0},      {"M-PPage", 37, 0},    {"M-NPage", 40, 0},
      {"M-IC", 34, 0},        {"M-DC", 31, 0},       {"M-a", 69, 0},        {"M-z", 94, 0},
      {"M-Q", 85, 0},         {"M-O", 83, 0},        {"M-1", 119, 0},       {"M-9", 127, 0},
      {"M-0", 128, 0},        {"BSpace", 4, 8},      {"C-h", 5, 8},         {"M-BSpace", 6, 0},
      {"Enter", 7, 13},       {"M-Enter", 8, 0},     {"Escape", 9, 27},     {"M-Escape", 10, 0},
      {"Tab", 41, 9},         {"BTab", 42, 0},       {"M-Tab", 44, 0},      {"KP5", 129, 0},
      {"a", 0, 'a', true},    {"\u00E9", 0, 0x82, true},  // é
      {"\u2591", 0, 176, true},                           // ░
      {"\u20AC", -1, -1, true},  // € has no CP437 code: refused, nothing read
      {"b", 0, 'b', true},
      {"\x1b[99~", -1, -1, true},  // a sequence the terminal does not name leaves nothing
      {"c", 0, 'c', true},
  };
  for (int n = 1; n <= 12; ++n) {
    std::string f = "F" + std::to_string(n);
    // F1 to F12 are numbered from fixed bases: plain 44 + n, Shift 56 + n, Ctrl 94 + n and Alt 106
    // + n. For example, F12 gives 56, S-F12 68, C-F12 106 and M-F12 118.
    cases.push_back({f, 44 + n, 0});
    cases.push_back({"S-" + f, 56 + n, 0});
    cases.push_back({"C-" + f, 94 + n, 0});
    cases.push_back({"M-" + f, 106 + n, 0});
  }
  return cases;
}

// The line the program shows for its n-th key: "Key n: code c, char x".
bool ShownKey(const std::string& screen, int n, int& code, int& character) {
  size_t at = screen.find("Key " + std::to_string(n) + ": ");
  if (at == std::string::npos) return false;
  // Skips the key number and reads both values; this returns false until the line has appeared.
  return sscanf(screen.c_str() + at, "Key %*d: code %d, char %d", &code, &character) == 2;
}

TEST_F(Krvkeys, DecodesKeysFromARealTerminal) {
  TmuxSession tmux(80, 25, KRVKEYS);
  ASSERT_TRUE(tmux.WaitForText("Press keys"));
  int count = 0;
  for (const KeyCase& c : KeyCases()) {
    if (c.literal) tmux.Literal(c.keys);
    else tmux.Keys(c.keys);
    // Refused input adds no line, so count stays in step with the line numbers the program shows.
    // The next case's line then proves nothing was read.
    if (c.code < 0) continue;  // the next case shows that nothing was read
    ++count;
    int code = -1, character = -1;
    ASSERT_TRUE(tmux.WaitFor([&] { return ShownKey(tmux.Screen(), count, code, character); }))
        << c.keys << "\n" << tmux.Screen();
    EXPECT_EQ(code, c.code) << c.keys;
    EXPECT_EQ(character, c.character) << c.keys;
  }
}

// Checks each way out. Before exit, tmux reports the alternate screen on and the cursor hidden;
// after exit, both are back. The shell reports 128 plus the signal number as the exit code, and
// stty shows line editing, echo and CR-to-NL mapping restored.
TEST_F(Krvkeys, GivesTheTerminalBackCleanOnEveryWayOut) {
  struct Case {
    int signal;  // 0: Esc twice
    const char* exitCode;
  };
  const Case cases[] = {{0, "0"}, {SIGTERM, "143"}, {SIGHUP, "129"}, {SIGINT, "130"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    TmuxSession tmux(80, 25, KRVKEYS);
    ASSERT_TRUE(tmux.WaitForText("Press keys"));
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag}"), "1 0\n");
    if (c.signal == 0) {
      tmux.Keys("Escape");
      // Waits for the first Esc to be shown before sending the second.
      ASSERT_TRUE(tmux.WaitForText("Key 1:"));
      tmux.Keys("Escape");
    } else {
      ASSERT_EQ(kill(tmux.ProgramPid(), c.signal), 0);
    }
    ASSERT_TRUE(tmux.WaitForEnd());
    EXPECT_EQ(tmux.ExitCode(), c.exitCode);
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
    std::string modes = tmux.TerminalModes();
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_NE(modes.find(" icrnl"), std::string::npos) << modes;
  }
}

// A terminal one column or one row short makes the program end at once with code 0 and print the
// reason.
TEST_F(Krvkeys, SmallTerminalIsRefusedWithExitCodeZero) {
  struct Case {
    int columns, rows;
    const char* message;
  };
  const Case cases[] = {{79, 25, "Minimum of 80 columns required"},
                        {80, 24, "Minimum of 25 rows required"}};
  for (const Case& c : cases) {
    TmuxSession tmux(c.columns, c.rows, KRVKEYS);
    ASSERT_TRUE(tmux.WaitForEnd());
    EXPECT_EQ(tmux.ExitCode(), "0");
    EXPECT_NE(tmux.Screen().find(c.message), std::string::npos) << tmux.Screen();
  }
}

// The colour numbers of the first cell of a captured line ("\e[34m\e[46m ..." gives "34;46;").
std::string LeadingColours(const std::string& line) {
  std::string numbers;
  size_t at = 0;
  // Collects the parameters of each escape sequence at the start of the line and stops at the
  // first other character, or at a sequence with no closing m.
  while (line.compare(at, 2, "\x1b[") == 0) {
    size_t end = line.find('m', at);
    if (end == std::string::npos) break;
    numbers += line.substr(at + 2, end - at - 2) + ";";
    at = end + 1;
  }
  return numbers;
}

TEST_F(Krvkeys, ShowsPcColoursGlyphsAndTheMonochromeSetting) {
  struct Case {
    const char* environment;
    const char* titleColours;  // blue on cyan, black on white, or reverse
    const char* desktop;       // the first cells of row 2
    const char* kind;
    const char* frame;         // the frame's top-left corner with its colours ("": not checked)
  };
  // The cases compare the default terminal with TERM=xterm, which draws the frame with bold plus
  // 33 instead of 93, with VIDEO=7 and a mono TERM, which both switch to monochrome, and with the
  // C locale, which drops UTF-8 and draws the desktop with #.
  const Case cases[] = {
      {"", "34;46;", "\u2591\u2591\u2591", "colour, UTF-8", "\x1b[93m\u2554"},  // bright yellow
      {"TERM=xterm", "34;46;", "\u2591\u2591\u2591", "colour, UTF-8", "\x1b[1m\x1b[33m\u2554"},
      {"VIDEO=7", "30;47;", "\u2591\u2591\u2591", "monochrome, UTF-8", ""},
      {"TERM=xterm-mono", "7;", "\u2591\u2591\u2591", "monochrome, UTF-8", ""},
      {"LANG=C LC_ALL=C", "34;46;", "###", "colour", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    TmuxSession tmux(80, 25, KRVKEYS, c.environment);
    ASSERT_TRUE(tmux.WaitForText("Press keys"));
    std::string screen = tmux.ScreenWithColours();
    EXPECT_EQ(LeadingColours(screen.substr(0, screen.find('\n'))), c.titleColours);
    EXPECT_NE(screen.find(c.frame), std::string::npos);
    std::string plain = tmux.Screen();
    std::string row2 = plain.substr(plain.find('\n') + 1);
    // rfind with position 0 tests whether row 2 starts with the expected desktop cells.
    EXPECT_EQ(row2.rfind(c.desktop, 0), 0u) << row2.substr(0, 20);
    EXPECT_NE(plain.find(std::string("Screen 80 x 25, ") + c.kind + " "), std::string::npos) << plain;
  }
}

TEST_F(Krvkeys, RepaintsAfterTheTerminalChangesSize) {
  TmuxSession tmux(80, 25, KRVKEYS);
  ASSERT_TRUE(tmux.WaitForText("Press keys"));
  // Shrinks the terminal below the program's minimum while it runs, then reads a key at that size.
  tmux.Resize(70, 20);  // the list's last row is now off the screen
  tmux.Keys("Up");
  tmux.Resize(80, 25);
  // Once the terminal is 80 x 25 again, the screen is repainted, including the line for the key
  // read while it was smaller.
  EXPECT_TRUE(tmux.WaitForText("Key 1: code 17, char 0")) << tmux.Screen();
}

TEST(KrvkeysWithoutTerminal, RefusesAndEnds) {
  // With stdin from /dev/null the program refuses to start. Both outputs are read through one
  // pipe.
  FILE* pipe = popen("LC_ALL=C.UTF-8 " KRVKEYS " </dev/null 2>&1", "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
  int status = pclose(pipe);
  EXPECT_EQ(std::string(buffer, n), "\xE2\x96\xA0 krvkeys needs a terminal\n");
  // The message is printed and the exit status is 1.
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace korv
