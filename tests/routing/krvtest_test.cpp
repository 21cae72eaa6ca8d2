// The tester's batch mode as a program: on the demo system with a small ROUTE.TDB, one
// simulation per line, decisions on standard output and in the log.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/run_in.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::Outcome;
using test::TempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the command in dir without a terminal; input is a shell redirection.
Outcome RunTester(const TempDir& dir, const std::string& command, const std::string& input = "</dev/null") {
  // The C locale is used, and standard error is kept in err, apart from out, so each can be
  // checked alone.
  return test::RunIn(dir, command, {.locale = "C", .input = input, .errApart = true});
}

// CRLF lines, as in a routing file: a comment, a netmail route, two mappings and one domain route.
const char kRoute[] =
    "; the gateway's routing for the demo system\r\n"
    "ROUTE-FIDO 2:280/100 1:*\r\n"
    "MAP-FIDO \"Sysop\" \"Demo Sysop\"\r\n"
    "MAP-UUCP info@korvane.example \"Demo Sysop\"%2:280/1\r\n"
    "ROUTE-UUCP smtpgate example.org\r\n";

class KrvtestBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunTester(demo, KRVDEMO " .").exitCode, 0);
    // The demo's routing file is replaced by this smaller one.
    demo.Write("ROUTE.TDB", kRoute);
  }
  TempDir demo;
};

// The log's lines from the last start on, as the batch prints them: no time, continuation
// lines indented by two blanks, without the empty lines and the simulation headings.
std::vector<std::string> LoggedDecisions(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log.substr(log.rfind("Starting KrvTest")));
  std::string line;
  // The start line is passed over.
  std::getline(in, line);  // the Starting line
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.find("-- Processing Simulated") != std::string::npos || line.ends_with("Ending program"))
      continue;
    // Continuation lines carry blanks instead of a time, so they keep a two-blank indent like the
    // batch output.
    lines.push_back(line.starts_with("         ") ? "  " + line.substr(9) : line.substr(9));
  }
  return lines;
}

std::vector<std::string> PrintedDecisions(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("== ") && !line.starts_with("# ")) lines.push_back(line);
  return lines;
}

TEST_F(KrvtestBatchTest, GoldenFileFromAFileAndFromStandardInput) {
  const std::string golden = ReadFile(KRVTEST_BATCH_GOLDEN);
  ASSERT_FALSE(golden.empty());
  Outcome r = RunTester(demo, KRVTEST " -b " KRVTEST_BATCH_INPUT);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The first line names the temporary directory, so it is checked apart and stripped before the
  // golden file is compared.
  const std::string first = "# system directory " + demo.path() + ", routing file " + (demo / "ROUTE.TDB") + "\n";
  ASSERT_TRUE(r.out.starts_with(first)) << r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(r.out.substr(first.size()), golden);
  // The same lines went to the log, in the same order.
  EXPECT_EQ(LoggedDecisions(demo.Read("KORVANE.LOG")), PrintedDecisions(r.out));

  // "-" reads the batch from standard input, and the output must be the same.
  r = RunTester(demo, KRVTEST " -b -", std::string("<'") + KRVTEST_BATCH_INPUT + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, first + golden);
}

TEST_F(KrvtestBatchTest, RoutingFileProblemsAreLineZero) {
  // A ROUTE-FIDO without arguments is a faulty statement. It is reported under "== 0", before any
  // batch line, and the run still exits with 0.
  demo.Write("ROUTE.TDB", "ROUTE-FIDO\r\n");
  demo.Write("batch.txt", "");
  Outcome r = RunTester(demo, KRVTEST " -b batch.txt");
  EXPECT_EQ(r.exitCode, 0);
  // The "# system directory" line is skipped.
  const std::string out = r.out.substr(r.out.find('\n') + 1);
  EXPECT_TRUE(out.starts_with("== 0\n")) << r.out;
  EXPECT_GT(out.size(), std::string("== 0\n").size()) << "the faulty statement is reported";
}

TEST_F(KrvtestBatchTest, BadLinesAreNamedAndNothingIsRouted) {
  // 48 digits, plus the "1" added below, make one character more than allowed.
  const std::string fullAka = std::string(48, '1');
  struct Case {
    std::string line, message;
  } cases[] = {
      {"X|a|b", "a line begins with \"N|\" (a netmail) or \"E|\" (an e-mail)"},
      {"n|a|2:280/1|b|2:280/1|", "a line begins with \"N|\" (a netmail) or \"E|\" (an e-mail)"},
      {"N|a|2:280/1|b|2:280/1", "a netmail line needs 6 fields separated by \"|\", found 5"},
      {"N|a|2:280/101|UUCP|2:280/1|x@y.org|extra", "a netmail line needs 6 fields separated by \"|\", found 7"},
      {"E|joe@x.org|a|b|c", "an e-mail line needs 4 fields separated by \"|\", found 5"},
      {"E|joe@x.org|", "an e-mail line needs 4 fields separated by \"|\", found 3"},
      {"N|a|2:280/x|b|2:280/1|", "From AKA \"2:280/x\" is not an FTN address"},
      {"N|a|2:280/1|b|70000:1/1|", "To AKA \"70000:1/1\" is not an FTN address"},
      {"N|a|2:280/1|b||", "To AKA \"\" is not an FTN address"},
      {"N|" + std::string(37, 'a') + "|2:280/1|b|2:280/1|", "From User is longer than 36 characters"},
      {"N|a|2:280/1|b|" + fullAka + "1|", "To AKA is longer than 48 characters"},
      {"N|a|2:280/1|b|2:280/1|" + std::string(51, 'x'), "To: line is longer than 50 characters"},
      {"E|" + std::string(256, 'x') + "||", "rmail is longer than 255 characters"},
      {"E|  ||x@y.org", "the rmail address is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    demo.Write("batch.txt", "# first a good line\nN|a|2:280/101|b|2:280/100|\n" + c.line + "\n");
    const std::string logBefore = demo.Read("KORVANE.LOG");
    Outcome r = RunTester(demo, KRVTEST " -b batch.txt");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "krvtest: batch.txt line 3: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(demo.Read("KORVANE.LOG"), logBefore);
  }
}

TEST_F(KrvtestBatchTest, FieldsAtTheirFullLengthAreRouted) {
  // Each field is exactly at its limit: 36-character users, a 48-character AKA with 65535 in every
  // part, a 50-character To: line, and three 255-character e-mail fields.
  demo.Write("batch.txt", "N|" + std::string(36, 'a') + "|2:280/101|" + std::string(36, 'b') +
                              "|65535:65535/65535.65535@abcdefghijklmnopqrstuvwx|" + std::string(50, 'c') + "\nE|" +
                              std::string(255, 'd') + "|" + std::string(255, 'e') + "|" + std::string(255, 'f') + "\n");
  Outcome r = RunTester(demo, KRVTEST " -b batch.txt");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The headings carry the batch line number, so both lines were routed.
  EXPECT_NE(r.out.find("== 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("== 2\n"), std::string::npos) << r.out;
}

TEST_F(KrvtestBatchTest, CommandLineAndStartUpFailures) {
  Outcome r = RunTester(demo, KRVTEST " -h");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("krvtest -b FILE"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("N|from user|from AKA|to user|to AKA|To: line"), std::string::npos) << r.out;

  // An unknown option, -b without a file, and two files each exit with 1 and point to -h.
  for (const char* args : {" -x", " -b", " -b a b"}) {
    r = RunTester(demo, std::string(KRVTEST) + args);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_NE(r.out.find("krvtest -h"), std::string::npos) << args;
  }

  r = RunTester(demo, KRVTEST " -b no-such-file.txt");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "krvtest: cannot read no-such-file.txt\n");

  // A directory without the demo system has no configuration to open.
  TempDir empty;
  empty.Write("batch.txt", "N|a|2:280/1|b|2:280/1|\n");
  r = RunTester(empty, KRVTEST " -b batch.txt");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "krvtest: Unable to open configuration files\n");
}

}  // namespace
}  // namespace korv
