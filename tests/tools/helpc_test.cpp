// The help compiler: its source mistakes, and a round trip from source through the file to
// the viewer; the system's own help source must compile.
#include "tools/helpcompile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/tempdir.h"
#include "tests/ui/screen_fixture.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace korv {
namespace {

using test::ScreenTest;
using test::TempDir;

// Show compiles the source, writes the help file and installs it, pushes the keys and opens the
// topic. Seen(n, text) searches the screen as it stood when the n-th pushed key was read, counting
// from 0.
class HelpCompilerTest : public ScreenTest {
 protected:
  // Compiles, installs the file and shows the topic with the keys given.
  void Show(const std::string& source, uint16_t topic, std::initializer_list<KeyPress> keys) {
    HelpCompileResult r = HelpCompile(source, "test.txt");
    // The message calls front() only when the assertion fails, so there is always an error to
    // show.
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    dir_.Write("KORVANE.HLP", r.file);
    HelpFileSet(dir_ / "KORVANE.HLP");
    // Marks the first pushed key, so Seen(0, ...) sees the screen of the opening topic.
    first_ = screen_->KeysRead() + 1;
    screen_->Push(keys);
    HelpShow(topic);
  }
  bool Seen(int n, const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (screen_->Seen(first_ + n).Text(1, row, 80).find(text) != std::string::npos) return true;
    return false;
  }
  TempDir dir_;
  int first_ = 0;
};

TEST_F(HelpCompilerTest, RoundTripFromSourceToTheViewer) {
  // Covers a comment line, a CRLF line end, @...@ marks shown without the @ signs, ## shown as one
  // #, a leading dot escaped with a backslash, UTF-8 turned into the PC set, and trailing blank
  // lines in a topic.
  const std::string source =
      "; comment\n"
      ".topic 65432 index\r\n"
      "Index: press @G@\n"
      ".link g general\n"
      "\n"
      ".topic 10 general\n"
      "Caf\xC3\xA9 \xE2\x97\x84 ##5 @key@\n"  // café ◄ #5 key
      "\\.dotted\n"
      "\n"
      "\n"
      ".link F3 20\n"
      ".topic 20\n"
      "twenty\n";
  // From topic 10, F1 opens the index, g follows the index's link to general, F3 (kF1 + 2) follows
  // general's link to topic 20, and Esc closes.
  Show(source, 10, {{key::kF1, 0}, {0, 'g'}, {key::kF1 + 2, 0}, {key::kEsc, 27}});
  EXPECT_TRUE(Seen(0, "Caf\x82 \x11 #5 key"));
  EXPECT_TRUE(Seen(0, ".dotted"));
  EXPECT_TRUE(Seen(1, "Index: press G"));
  EXPECT_TRUE(Seen(2, "Caf\x82"));
  EXPECT_TRUE(Seen(3, "twenty"));
  // Trailing blank lines are dropped: the window ends right below ".dotted".
  const CellGrid& general = screen_->Seen(first_);
  int row = 1;
  while (general.Text(1, row, 80).find(".dotted") == std::string::npos) ++row;
  // The row just below ".dotted" holds the frame's bottom edge, so the two trailing blank lines
  // were not kept.
  EXPECT_NE(general.Text(1, row + 1, 80).find("\xC8"), std::string::npos);
}

TEST(HelpCompiler, MistakesInTheSourceAreListedWithTheirLines) {
  const std::string index = ".topic 65432\nindex\n";
  struct Case {
    std::string source;
    std::string error;
  };
  const Case cases[] = {
      {"stray text\n" + index, "test.txt:1: text before the first .topic"},
      {index + ".page 3\n", "test.txt:3: unknown directive .page"},
      {index + ".topic 0\n", "test.txt:3: topic number 1-65535 expected"},
      {index + ".topic 70000\n", "test.txt:3: topic number 1-65535 expected"},
      {index + ".topic 5 a\n.topic 5 b\n", "test.txt:4: topic 5 defined twice"},
      {index + ".topic 5 a\n.topic 6 a\n", "test.txt:4: topic name a defined twice"},
      {index + ".link Q1 65432\n", "test.txt:3: a key and a topic expected"},
      {index + ".link A nowhere\n", "test.txt:3: no topic nowhere"},
      {index + ".topic 5 x y\n", "test.txt:3: too many words"},
      {index + std::string(73, 'w') + "\n", "test.txt:3: line longer than 72 characters"},
      {index + "\x01\n", "test.txt:3: a control character or broken UTF-8"},
      {index + "\xE2\x82\xAC\n", "test.txt:3: a character the PC character set lacks"},  // €
      {".topic 1\nno index\n", "test.txt:2: no index topic 65432"},
  };
  for (const Case& c : cases) {
    HelpCompileResult r = HelpCompile(c.source, "test.txt");
    ASSERT_FALSE(r.errors.empty()) << c.source;
    // Only the first error's prefix is compared: file name, line number and message. Any failed
    // compile produces no file.
    EXPECT_EQ(r.errors.front().substr(0, c.error.size()), c.error);
    EXPECT_TRUE(r.file.empty());
  }

  // The limits are 19 text lines and 9 links per topic, and 10 links for the index. Each limit
  // error points at the line of the topic's .topic directive.
  std::string tall = ".topic 5\n", links = ".topic 6\n", indexLinks = index;
  for (int n = 0; n < 20; ++n) tall += "line\n";
  for (int n = 0; n < 10; ++n) links += ".link " + std::string(1, char('A' + n)) + " 65432\n";
  for (int n = 0; n < 11; ++n) indexLinks += ".link " + std::string(1, char('A' + n)) + " 65432\n";
  EXPECT_EQ(HelpCompile(index + tall, "t").errors.at(0), "t:3: more than 19 lines");
  EXPECT_EQ(HelpCompile(index + links, "t").errors.at(0), "t:3: more than 9 links");
  EXPECT_EQ(HelpCompile(indexLinks, "t").errors.at(0), "t:1: more than 10 links");
}

TEST_F(HelpCompilerTest, TheSystemsHelpSourceCompilesAndItsIndexLeadsToEveryTopic) {
  // KORV_HELP_SOURCE is supplied by the build as the path of the system's help source.
  std::ifstream in(KORV_HELP_SOURCE, std::ios::binary);
  std::string source((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(source.empty());
  const KeyPress f1{key::kF1, 0}, esc{key::kEsc, 27};
  // From the index, each letter opens a topic and F1 returns to the index. The screens seen at the
  // odd-numbered keys show each topic's title in turn.
  Show(source, 65432, {{0, 'm'}, f1, {0, 'l'}, f1, {0, 't'}, f1, {0, 'f'}, f1, {0, 'e'}, f1, {0, 'h'}, esc, esc});
  const char* titles[] = {"Menus", "Pick lists", "Tagging", "Data-entry forms", "Editing a field",
                          "Using this help"};
  for (int n = 0; n < 6; ++n) EXPECT_TRUE(Seen(2 * n + 1, titles[n])) << titles[n];
}

}  // namespace
}  // namespace korv
