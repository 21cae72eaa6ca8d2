// The setup text's reader: bad texts are refused naming their line, and every stored byte comes
// back through a written value.
#include <gtest/gtest.h>

#include "confedit/setup_text.h"

namespace korv::confedit {
namespace {

std::string Text(const std::string& body) { return std::string(kSetupFirstLine) + "\n" + body; }

TEST(SetupText, ReadsSectionsEntriesAndValues) {
  std::vector<SetupSection> s;
  SetupProblem p;
  ASSERT_TRUE(SetupRead(Text("# comment\n\n[area \"A B\" delete]\n[list x]\r\nMember = fido, 2:280/1 \"N, \\\"q\\\"\"\n"
                             "Empty =\n[end]\n"),
                        s, p))
      << p.line << ": " << p.text;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].kind, "area");
  EXPECT_EQ(s[0].names, std::vector<std::string>{"A B"});
  EXPECT_TRUE(s[0].remove);
  // A section's line is the line of its header, 5 here, not the line of its first entry.
  EXPECT_EQ(s[1].line, 5);
  ASSERT_EQ(s[1].entries.size(), 2u);
  // Outside quotes, commas and blanks separate values; inside quotes both are kept and \" stands
  // for a quote.
  EXPECT_EQ(s[1].entries[0].values, (std::vector<std::string>{"fido", "2:280/1", "N, \"q\""}));
  // "Empty =" gives an entry with no values, not one empty value.
  EXPECT_TRUE(s[1].entries[1].values.empty());
}

TEST(SetupText, RefusesBadTextsNamingTheLine) {
  struct Case {
    std::string text;
    int line;
    const char* says;
  } cases[] = {
      {"[config]\n[end]\n", 1, "no setup text"},
      {Text("[config]\nA = 1\n"), 3, "cut short"},
      {Text("A = 1\n[end]\n"), 2, "before the first section"},
      {Text("[config]\nnot a field\n[end]\n"), 3, "Field = value"},
      {Text("[config]\nA = \"open\n[end]\n"), 3, "closing quote"},
      {Text("[config]\nA = a\"b\n[end]\n"), 3, "quote inside"},
      {Text("[config]\nA = \"\\q\"\n[end]\n"), 3, "escape"},
      {Text("[config]\nA = \xC3\n[end]\n"), 3, "not UTF-8"},
      {Text("[config]\nA = \xE2\x82\xAC\n[end]\n"), 3, "U+20AC"},
      {Text("[config\n[end]\n"), 2, "ends in"},
      {Text("[end]\n[config]\n"), 3, "after [end]"},
  };
  // Every case reads into fresh outputs. Only the line and one quoted piece of the message are
  // checked, so the wording around that piece may change.
  for (const Case& c : cases) {
    std::vector<SetupSection> s;
    SetupProblem p;
    EXPECT_FALSE(SetupRead(c.text, s, p)) << c.text;
    EXPECT_EQ(p.line, c.line) << c.text;
    EXPECT_NE(p.text.find(c.says), std::string::npos) << p.text;
  }
}

TEST(SetupText, EveryByteComesBackThroughAToken) {
  std::string all;
  // All 256 byte values in one value. The text SetupLine writes must quote or escape whatever the
  // reader would otherwise split, drop or refuse.
  for (int c = 0; c < 256; ++c) all += char(c);
  for (const std::string& value : {all, std::string(), std::string("C:\\FIDO\\"), std::string("a,b c")}) {
    std::vector<SetupSection> s;
    SetupProblem p;
    // SetupLine's output ends its own line, because "[end]" follows it directly.
    ASSERT_TRUE(SetupRead(Text("[x]\n" + SetupLine("V", {value, "z"}) + "[end]\n"), s, p)) << p.text;
    EXPECT_EQ(s[0].entries[0].values, (std::vector<std::string>{value, "z"}));
  }
  // A name with nothing to quote comes back bare.
  EXPECT_EQ(SetupToken("FIDO.TECH"), "FIDO.TECH");
  EXPECT_EQ(SetupToken("\x84"), "\xC3\xA4");  // CP437 a-umlaut as UTF-8, bare
}

}  // namespace
}  // namespace korv::confedit
