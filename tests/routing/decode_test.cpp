// The attachment decoder: small blocks of each encoding, the names files get, hostile names,
// and broken blocks that must stay in the message as text with nothing left on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <utility>

#include "routing/decode.h"
#include "tests/routing/routing_fixture.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

// The line DecodeMIME leaves in place of a decoded block, and the matching log entry; both carry
// the text for the missing language line.
const std::string kReport = "*** *** Error: cannot find language line 203\r\r";
const std::string kReportLog = "*** Error: cannot find language line 203";

// Each test gets a fresh "dec" directory under a temporary root, set as the decode directory.
class Decode : public test::RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    std::filesystem::create_directory(root.path() + "dec");
    SetDecodeDirectory(true, dir());
  }
  void TearDown() override {
    DecodeReset();
    RoutingTest::TearDown();
  }
  std::string dir() const { return root.path() + "dec/"; }
  void ClearLog() {
    // Closes the log and deletes KORVANE.LOG, so Lines() then shows only what the next case
    // writes.
    LogClose();
    std::filesystem::remove(cwd.path() + "KORVANE.LOG");
  }

  // Runs the decoder once over the lines; the result, and the line and cursor it leaves.
  bool Run(const std::vector<std::string>& lines) {
    body = LineList{};
    for (const std::string& l : lines) body.AddText(l);
    cursor = 0;
    return DecodeMIME(body, cursor, line);
  }
  // The files of the decode directory with their contents.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
      const std::string name = e.path().filename().string();
      out[name] = root.Read("dec/" + name);
    }
    return out;
  }
  // Nothing beside the decode directory in its parent.
  bool NothingOutside() const {
    // Counts every entry under the root whose parent is not dec. The dec directory itself is the
    // only such entry, so a count of 1 means no file was written anywhere else.
    size_t count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.path()))
      if (e.path().parent_path().string() + "/" != dir()) ++count;
    return count == 1;
  }

  test::TempDir root;
  LineList body;
  size_t cursor = 0;
  std::string line;
};

// "abc" in each of the line encodings.
const std::vector<std::string> kUuAbc = {"begin 644 report.txt", "#86)C", "`", "end", ""};
const std::vector<std::string> kXxAbc = {"begin 644 data.bin", "1MK7X", "+", "end", ""};
const std::vector<std::string> kBase64Hello = {"Content-Type: application/octet-stream; name=\"hello.txt\"",
                                               "Content-Transfer-Encoding: base64", "", "aGVsbG8=", ""};

TEST_F(Decode, EachEncodingGivesItsFile) {
  struct Case {
    std::vector<std::string> lines;
    std::string file, content;
    size_t taken;  // a base64 pad ends the file before the empty line
  };
  // The uu and xx blocks use 5 lines, including the empty line after "end". The unpadded PNG also
  // uses its empty line, while the padded hello stops at 4. A header folded with a tab still gives
  // the file name, the encoding is matched in any letter case, and for x-uuencode the name on the
  // begin line wins over name=.
  const Case cases[] = {{kUuAbc, "REPORT.TXT", "abc", 5},
                        {kXxAbc, "DATA.BIN", "abc", 5},
                        {kBase64Hello, "HELLO.TXT", "hello", 4},
                        {{"Content-Type: image/png", "Content-Disposition: attachment;", "\tfilename = \"dot.png\"",
                          "Content-Transfer-Encoding: BASE64", "", "iVBO", "Rw0K", ""},
                         "DOT.PNG", "\x89PNG\r\n", 8},
                        {{"Content-Type: application/x-x; name=\"inner.txt\"", "Content-Transfer-Encoding: x-uuencode",
                          "", "begin 600 real.txt", "#86)C", "`", "end"},
                         "REAL.TXT", "abc", 7}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir());
    std::filesystem::create_directory(dir());
    ASSERT_TRUE(Run(c.lines)) << c.file;
    EXPECT_EQ(line, kReport);
    EXPECT_EQ(cursor, c.taken) << c.file;
    // Stored names are upper case, and each case writes exactly one file.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{c.file, c.content}}));
  }
}

TEST_F(Decode, TheLineAfterEndIsTaken) {
  // The line after "end" and the empty line both count as part of the block, so cursor stops at 6
  // and "text" remains.
  ASSERT_TRUE(Run({"begin 644 report.txt", "#86)C", "`", "end", "sum -r/size 123/3", "", "text"}));
  EXPECT_EQ(cursor, 6u);
  EXPECT_EQ(Lines(), std::vector<std::string>{kReportLog});
}

TEST_F(Decode, NamesAreMadeSafeAndNeverReplaceAFile) {
  // Path parts are dropped, letters are raised to upper case, spaces and control or high bytes
  // become "_", and names too long for 8.3 are cut to six characters plus ~0, for example "my long
  // report.text" becomes MY_LON~0.TEX.
  const std::pair<std::string, std::string> cases[] = {
      {"my long report.text", "MY_LON~0.TEX"},
      {"../../evil.txt", "EVIL.TXT"},
      {"/etc/passwd", "PASSWD"},
      {"..\\..\\win.ini", "WIN.INI"},
      {"a/b/../c.txt", "C.TXT"},
      {std::string(250, 'x'), "XXXXXX~0"},
      {"ev\x01l\x7F.t\xFFt", "EV_L_~0.T_T"},
  };
  for (const auto& [name, stored] : cases) {
    std::filesystem::remove_all(dir());
    std::filesystem::create_directory(dir());
    ASSERT_TRUE(Run({"begin 644 " + name, "#86)C", "`", "end"})) << name;
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{stored, "abc"}})) << name;
    EXPECT_TRUE(NothingOutside()) << name;
  }
  // With REPORT.TXT and REPORT~1.TXT already present, two decodes of the same block go to ~0 and
  // then ~2, skipping the taken ~1 and leaving both existing files unchanged.
  root.Write("dec/REPORT~1.TXT", "keep me too");
  root.Write("dec/REPORT.TXT", "keep me");
  ASSERT_TRUE(Run(kUuAbc));
  ASSERT_TRUE(Run(kUuAbc));
  const auto files = Files();
  EXPECT_EQ(files.at("REPORT.TXT"), "keep me");
  EXPECT_EQ(files.at("REPORT~1.TXT"), "keep me too");
  EXPECT_EQ(files.at("REPORT~0.TXT"), "abc");
  EXPECT_EQ(files.at("REPORT~2.TXT"), "abc");
}

// Every broken case must return false, give back its first line as plain text with cursor at 1,
// write no file, and log exactly the listed lines.
TEST_F(Decode, BrokenBlocksStayInTheMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> log;
  };
  // A name without quotes counts as missing, a header that is not a part header ends the check
  // without logging, and a lone data line that is too short is reported with its own group text.
  const Case cases[] = {
      {"base64 without a name",
       {"Content-Type: application/octet-stream", "Content-Transfer-Encoding: base64", "", "aGVsbG8="},
       {"[DecodeMIME] Filename missing before MIME encoded block"}},
      {"a name without quotes",
       {"Content-Type: application/octet-stream; name=hello.txt", "Content-Transfer-Encoding: base64", "", "aGVs"},
       {"[DecodeMIME] Filename missing before MIME encoded block"}},
      {"no transfer encoding", {"Content-Type: application/x; name=\"a.txt\"", "", "aGVs"},
       {"[DecodeMIME] Encoding type indication missing before encoded block"}},
      {"quoted-printable",
       {"Content-Type: application/x; name=\"a.txt\"", "Content-Transfer-Encoding: quoted-printable", "", "x"},
       {"[DecodeMIME] Unsupported MIME encoding method: QUOTED-PRINTABLE"}},
      {"a header that is no part header", {"Content-Type: application/x; name=\"a.txt\"", "Subject: x", ""}, {}},
      {"part headers that never end", {"Content-Type: application/x; name=\"a.txt\"", "Content-A: 1", "Content-B: 2"},
       {"Unexpected end of (multi part?) message"}},
      {"a block that never ends", {"begin 644 a.txt", "#86)C", "#86)C"}, {"Unexpected end of (multi part?) message"}},
      {"no end line", {"begin 644 a.txt", "#86)C", "`", "the end"}, {}},
      {"garbage in a uu line", {"begin 644 a.txt", "#8~)C", "`", "end"}, {"[DecodeUUXX] Error in line sequence: 8~)C"}},
      {"a length character outside the alphabet", {"begin 644 a.txt", "#86)C", "~86)C", "`", "end"},
       {"[DecodeUUXX] Invalid line length specifier: ~"}},
      {"a name that leaves nothing", {"begin 644 dir/", "#86)C", "`", "end"},
       {"[Decode] Cannot create $DIR/ (dos=2:File not found)"}},
      {"a short line", {"begin 644 a.txt", "#86)C", "M86)C", "`", "end"}, {"[DecodeUUXX] Error in line sequence: AA"}},
      {"not uu or xx", {"begin 644 a.txt", "hello world", "end"},
       {"Could not detect UU or XX encoding in the following line:", "| hello world"}},
      {"an empty data line", {"begin 644 a.txt", "", "end"}, {}},
      {"x-uuencode with something else", {"Content-Type: application/x; name=\"a.txt\"",
                                          "Content-Transfer-Encoding: x-uuencode", "Hello"},
       {"[XUUEDecode] (aborting) Unexpected: Hello"}},
  };
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_FALSE(Run(c.lines)) << c.name;
    EXPECT_EQ(line, c.lines[0] + "\r") << c.name;
    EXPECT_EQ(cursor, 1u) << c.name;
    EXPECT_TRUE(Files().empty()) << c.name;
    std::vector<std::string> log = c.log;
    // $DIR/ stands for the decode directory, which is known only at run time.
    for (std::string& l : log)
      if (const size_t at = l.find("$DIR/"); at != std::string::npos) l.replace(at, 5, dir());
    EXPECT_EQ(Lines(), log) << c.name;
    // The next call reads the following line as a plain line again.
    ASSERT_FALSE(DecodeMIME(body, cursor, line)) << c.name;
    EXPECT_EQ(cursor, 2u) << c.name;
  }
}

// The bad character in the second group leaves the file with "hel" from the first group. Cursor
// stops at 4, on "more".
TEST_F(Decode, Base64KeepsWhatCameBeforeAnError) {
  ASSERT_TRUE(Run({"Content-Type: application/x; name=\"a.txt\"", "Content-Transfer-Encoding: base64", "",
                   "aGVs*G8=", "more"}));
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"A.TXT", "hel"}}));
  EXPECT_EQ(cursor, 4u);
  // A 7-character line decodes its first group and then fails the length check. The log holds both
  // runs, each error followed by the report entry.
  ASSERT_TRUE(Run({"Content-Type: application/x; name=\"b.txt\"", "Content-Transfer-Encoding: base64", "",
                   "aGVsbG8", "more"}));
  EXPECT_EQ(Files().at("B.TXT"), "hel");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[DecodeMIME] Error in line sequence: aGVs", kReportLog,
                                               "[DecodeMIME] Base64 coded line does not comply to the pair4 test",
                                               kReportLog}));
}

// Larger attachments cross the buffer's growth and are written out in several pieces.
TEST_F(Decode, LargeAttachmentsArriveWhole) {
  static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 rng(7);
  // A large file, and one that crosses the buffer's growth.
  for (size_t size : {size_t{100'000}, size_t{2'500'000}}) {
    std::string content(size, '\0');
    for (char& c : content) c = char(rng());
    std::vector<std::string> lines = {"Content-Type: application/octet-stream; name=\"big.bin\"",
                                      "Content-Transfer-Encoding: base64", ""};
    std::string encoded;
    for (size_t at = 0; at < size; at += 3) {
      const uint32_t group = uint32_t(uint8_t(content[at])) << 16 |
                             (at + 1 < size ? uint32_t(uint8_t(content[at + 1])) << 8 : 0) |
                             (at + 2 < size ? uint8_t(content[at + 2]) : 0);
      const size_t bytes = std::min<size_t>(3, size - at);  // a short last group is padded
      // A group of b bytes gives b + 1 characters followed by '=' pads; one byte gives two
      // characters and "==".
      for (size_t k = 0; k < 4; ++k) encoded += k <= bytes ? kB64[(group >> (18 - 6 * k)) & 63] : '=';
      // Each encoded line is cut at 76 characters, which is 19 groups.
      if (encoded.size() == 76) lines.push_back(std::exchange(encoded, {}));
    }
    if (!encoded.empty()) lines.push_back(encoded);
    // An empty line ends the block.
    lines.push_back("");
    std::filesystem::remove_all(dir());
    std::filesystem::create_directory(dir());
    ASSERT_TRUE(Run(lines)) << size;
    const std::map<std::string, std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    const std::string& got = files.begin()->second;
    EXPECT_EQ(files.begin()->first, "BIG.BIN");
    ASSERT_EQ(got.size(), size);
    // On a mismatch, reports the index of the first differing byte rather than printing megabytes
    // of data.
    EXPECT_TRUE(got == content) << "of " << size << " bytes, the first wrong one is at "
                                << std::mismatch(got.begin(), got.end(), content.begin()).first - got.begin();
  }
}

TEST_F(Decode, PlainLinesAndDecodingOff) {
  // A plain first line comes back unchanged with a false result.
  EXPECT_FALSE(Run({"Hello", "begin 644 a.txt"}));
  EXPECT_EQ(line, "Hello\r");
  // With decoding off, a begin line passes through as text, the cursor moves past one line, and
  // nothing is written.
  SetDecodeDirectory(false, dir());
  EXPECT_FALSE(Run(kUuAbc));
  EXPECT_EQ(line, "begin 644 report.txt\r");
  EXPECT_EQ(cursor, 1u);
  EXPECT_TRUE(Files().empty());
}

}  // namespace
}  // namespace korv
