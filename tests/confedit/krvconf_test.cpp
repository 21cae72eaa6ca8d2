// The editor as a program: its command line, SHOW on the demo system, and an edit on a real
// terminal.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/filelock.h"
#include "tdb/config_layout.h"
#include "tests/support/run_in.h"
#include "tests/support/tempdir.h"
#include "tests/tools/tmux_session.h"

namespace korv {
namespace {

using test::Outcome;
using test::RunIn;
using test::TempDir;
using test::TmuxSession;

// Lists the names directly inside the directory, without recursing. An empty result proves a run
// created no file there.
std::vector<std::string> Entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  return names;
}

// The first line where two texts part, with its number; empty when they are equal.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  // Compares the texts line by line. std::getline drops the newline, so when both streams run out
  // while the texts still differ, only a trailing newline can be the cause. For example, "a\nb"
  // against "a\nb\n" gives "the final newline".
  std::istringstream a(got), b(expected);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool ha = bool(std::getline(a, la)), hb = bool(std::getline(b, lb));
    if (!ha && !hb) return got == expected ? "" : "the final newline";
    if (ha != hb || la != lb) return "line " + std::to_string(n) + ": got [" + la + "], expected [" + lb + "]";
  }
}

// The banner every command-line run prints first, followed by a blank line.
const std::string kTitle = "Korvane Configuration 0.92 gamma\n\n";

// Runs in an empty directory: help, an unknown word, both exports, and the bare desktop.
// Afterwards the directory must still be empty.
TEST(KrvconfCommandLine, UsageUnknownAndExportsCreateNothing) {
  TempDir empty;
  Outcome r = RunIn(empty, KRVCONF " -h");
  EXPECT_EQ(r.exitCode, 0);
  // These bytes open each usage entry and each error line below.
  const std::string bullet = "\xE2\x96\xA0";
  EXPECT_EQ(r.out, kTitle +
                       "Starting the program without any command line parameters will give a desktop\n"
                       "with menu from which you can choose any of the options shown below.\n\n"
                       "Usage: KRVCONF [command]\n\n" +
                       bullet + " ?                           Show this information.\n\n" +
                       bullet + " EXPORT_SQUISH [<filename>]  Exports to SQUISH.CFG in the current directory\n"
                       "                              or to <filename> if you define one.\n\n" +
                       bullet + " EXPORT_AREAS [<filename>]   Exports to AREAS.BBS in the current directory\n"
                       "                              or to <filename> if you define one.\n\n" +
                       bullet + " IGNORE_SYSTEMDIR            Ignore system directory in KRVCFG.TDB and load\n"
                       "                              the databases from current directory instead.\n");

  // IGNORE_SYSDIR is not the IGNORE_SYSTEMDIR option. It is reported as unknown, yet the exit code
  // stays 0.
  r = RunIn(empty, KRVCONF " IGNORE_SYSDIR");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kTitle + "Unknown commandline option \"IGNORE_SYSDIR\" found.\n");

  // The lower-case word is accepted as a command. Both exports fail with exit 1 because the empty
  // directory holds no configuration files.
  for (const char* word : {" export_areas", " EXPORT_SQUISH out.cfg"}) {
    r = RunIn(empty, std::string(KRVCONF) + word);
    EXPECT_EQ(r.exitCode, 1) << word;
    EXPECT_EQ(r.out, kTitle + "\n" + bullet + " Unable to open/create configuration files\n") << word;
  }
  // RunIn captures the output, so the program has no terminal and refuses to start the desktop.
  r = RunIn(empty, KRVCONF);
  EXPECT_EQ(r.exitCode, 1);  // the desktop needs a terminal
  EXPECT_NE(r.out.find("needs a terminal"), std::string::npos) << r.out;
  EXPECT_TRUE(Entries(empty).empty()) << "a command that does nothing must create nothing";
}

class KrvconfDemo : public ::testing::Test {
 protected:
  // Each test starts from a fresh directory that KRVDEMO fills with the demo system, run with "."
  // as its target.
  void SetUp() override { ASSERT_EQ(RunIn(demo, std::string(KRVDEMO) + " .").exitCode, 0); }
  // SHOW with the demo directory written as <DEMO>/, so the text is the same wherever it runs.
  std::string Show(const std::string& args = "") {
    Outcome r = RunIn(demo, std::string(KRVCONF) + " SHOW" + args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::string text = r.out;
    // demo.path() ends in a slash, so replacing it with "<DEMO>/" keeps the separator. The search
    // restarts from the beginning each time, which is finite because the replacement never
    // contains the path.
    for (size_t at; (at = text.find(demo.path())) != std::string::npos;) text.replace(at, demo.path().size(), "<DEMO>/");
    return text;
  }
  TempDir demo;
};

// SHOW must read the demo files while another process holds a lock, print exactly the golden text,
// and leave both databases byte for byte unchanged.
TEST_F(KrvconfDemo, ShowMatchesTheGoldenFileAndChangesNothing) {
  const std::string configBefore = demo.Read("KRVCFG.TDB");
  const std::string areasBefore = demo.Read("AREABASE.TDB");
  // the gateway holds its lock while SHOW reads
  int fd = open((demo / "AREABASE.TDB").c_str(), O_RDWR);
  // SHOW runs while this lock is held. Closing the descriptor afterwards releases it.
  ASSERT_TRUE(LockFirstByte(fd));
  std::string text = Show();
  close(fd);
  std::ifstream golden(CONFEDIT_GOLDEN, std::ios::binary);
  std::string expected(std::istreambuf_iterator<char>(golden), {});
  // Reports only the first differing line, so a long golden text still yields a readable failure.
  EXPECT_EQ(FirstDifference(text, expected), "") << "regenerate " CONFEDIT_GOLDEN " only after checking the difference";
  EXPECT_EQ(Show(), text) << "two runs on the same files give the same text";
  EXPECT_EQ(demo.Read("KRVCFG.TDB"), configBefore);
  EXPECT_EQ(demo.Read("AREABASE.TDB"), areasBefore);
  // SHOW must leave no KRVCFG.$$$ work file behind.
  EXPECT_FALSE(demo.Exists("KRVCFG.$$$"));

  // With a file name, SHOW prints nothing to standard output and writes the text into the file.
  EXPECT_EQ(Show(" dump.txt"), "");
  std::string written = demo.Read("dump.txt");
  // The written file names the demo directory too, so it gets the same replacement before being
  // compared.
  for (size_t at; (at = written.find(demo.path())) != std::string::npos;) written.replace(at, demo.path().size(), "<DEMO>/");
  EXPECT_EQ(written, text);
}

// Links planted at the work files of the exports and of SHOW's file are removed, never written
// through: the file they point at stays as it was.
TEST_F(KrvconfDemo, PlantedLinksAreNeverWrittenThrough) {
  demo.Write("decoy", "precious");
  // Each work name is a symlink to the decoy. The exports and SHOW must still produce their real
  // files while the decoy keeps its content.
  for (const char* work : {"AREAS.BBS.$$$", "SQUISH.CFG.$$$", "dump.txt.$$$"})
    std::filesystem::create_symlink(demo / "decoy", demo / work);
  EXPECT_EQ(RunIn(demo, KRVCONF " EXPORT_AREAS").exitCode, 0);
  EXPECT_EQ(RunIn(demo, KRVCONF " EXPORT_SQUISH").exitCode, 0);
  EXPECT_EQ(Show(" dump.txt"), "");
  EXPECT_EQ(demo.Read("decoy"), "precious");
  EXPECT_NE(demo.Read("AREAS.BBS").find("FIDO.SYSOP"), std::string::npos);
  EXPECT_NE(demo.Read("dump.txt").find("SystemPath"), std::string::npos);
}

TEST_F(KrvconfDemo, ExportsFromTheCommandLine) {
  Outcome r = RunIn(demo, KRVCONF " EXPORT_AREAS");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kTitle + "Exporting AREAS.BBS (AREAS.BBS)\n");
  EXPECT_NE(demo.Read("AREAS.BBS").find("FIDO.SYSOP"), std::string::npos);
  // The lower-case command takes a path whose directory is missing. The banner line names the
  // target, then the error follows and the exit code is 1.
  r = RunIn(demo, KRVCONF " export_squish sub/sq.cfg");
  EXPECT_EQ(r.exitCode, 1) << "the directory does not exist";
  EXPECT_EQ(r.out, kTitle + "Exporting Squish Config (sub/sq.cfg)\n\xE2\x96\xA0 Cannot open file sub/sq.cfg\n");
  r = RunIn(demo, KRVCONF " EXPORT_SQUISH");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(demo.Read("SQUISH.CFG").find("EchoArea FIDO.SYSOP"), std::string::npos);
  EXPECT_FALSE(demo.Exists("SQUISH.CFG.$$$"));
  // Without SUBSCRIP.TDB the export fails. It must neither recreate that database nor leave a
  // partly written fresh.bbs.
  std::remove((demo / "SUBSCRIP.TDB").c_str());
  r = RunIn(demo, KRVCONF " EXPORT_AREAS fresh.bbs");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(demo.Exists("SUBSCRIP.TDB")) << "an export creates no missing database";
  EXPECT_FALSE(demo.Exists("fresh.bbs"));
}

TEST_F(KrvconfDemo, ShowNamesTheFileItCannotRead) {
  // With USERBASE.TDB gone, SHOW fails with exit 1, names the missing file by its full path, and
  // does not recreate it.
  std::remove((demo / "USERBASE.TDB").c_str());
  Outcome r = RunIn(demo, KRVCONF " SHOW");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Cannot read " + demo.path() + "USERBASE.TDB"), std::string::npos) << r.out;
  EXPECT_FALSE(demo.Exists("USERBASE.TDB")) << "SHOW creates nothing";
}

TEST_F(KrvconfDemo, EditAFieldOnARealTerminal) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  // An 80 by 25 pane meets the size the desktop requires. The program starts in the demo directory
  // through a shell.
  TmuxSession tmux(80, 25, "sh -c \"cd '" + demo.path() + "' && exec " KRVCONF "\"");
  ASSERT_TRUE(tmux.WaitForText("There must be a limit to the number of features..")) << tmux.Screen();
  tmux.Keys("x");  // any key leaves the release notice
  ASSERT_TRUE(tmux.WaitForText("Main Menu")) << tmux.Screen();
  tmux.Keys("Enter");  // System configuration
  ASSERT_TRUE(tmux.WaitForText("System configuration Menu")) << tmux.Screen();
  tmux.Keys("Enter");  // System settings
  ASSERT_TRUE(tmux.WaitForText("Sysop name")) << tmux.Screen();
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitForText("Your name, as the gateway writes it")) << tmux.Screen();
  tmux.Keys("Escape");
  // Waits for the help text to vanish so the typed name reaches the field and not the help window.
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Your name") == std::string::npos; }));
  tmux.Literal("Tmux Sysop");
  tmux.Keys("Enter");
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Sysop name") == std::string::npos; })) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.Screen();
  tmux.Keys("Enter");  // Yes
  ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Screen().find("Save changes?") == std::string::npos; }));
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Quit?")) << tmux.Screen();
  tmux.Keys("Enter");  // Yes
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
  EXPECT_NE(tmux.Screen().find("Ending Korvane Configuration v0.92 gamma"), std::string::npos) << tmux.Screen();
  std::string file = demo.Read("KRVCFG.TDB");
  // The record starts 26 bytes into the file, so the file must hold at least those bytes plus one
  // whole record.
  ASSERT_GE(file.size(), 26u + cfg::kRecordSize);
  // The field is stored as a length byte followed by the text. "Tmux Sysop" is 10 characters,
  // hence the leading 0x0A.
  EXPECT_EQ(file.substr(26 + cfg::SysopName.offset, 11), std::string("\x0ATmux Sysop"));
}

TEST_F(KrvconfDemo, SmallTerminalIsRefused) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string config = demo.Read("KRVCFG.TDB");
  // 70 by 20 is below the required size. The program ends with exit 0, shows the message, and does
  // not write the configuration.
  TmuxSession tmux(70, 20, "sh -c \"cd '" + demo.path() + "' && exec " KRVCONF "\"");
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
  EXPECT_NE(tmux.Screen().find("Minimum of 80 columns required"), std::string::npos) << tmux.Screen();
  EXPECT_EQ(demo.Read("KRVCFG.TDB"), config);
}

// The configuration found through KORVANE names another system directory: the box of the
// files in use and the warning come before the release notice.
TEST_F(KrvconfDemo, DatabaseFilesInUseBox) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempDir elsewhere, here;
  elsewhere.Write("KRVCFG.TDB", demo.Read("KRVCFG.TDB"));
  // KORVANE points at a directory holding only a copy of the demo's KRVCFG.TDB. The box shows the
  // demo's AREABASE.TDB, because the copied configuration still names the demo directory.
  TmuxSession tmux(80, 25, "sh -c \"cd '" + here.path() + "' && KORVANE='" + elsewhere.path() + "' exec " KRVCONF "\"");
  ASSERT_TRUE(tmux.WaitForText("You might need IGNORE_SYSTEMDIR.")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find(" Database files in use "), std::string::npos) << screen;
  EXPECT_NE(screen.find(elsewhere.path() + "KRVCFG.TDB"), std::string::npos) << screen;
  EXPECT_NE(screen.find(demo.path() + "AREABASE.TDB"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("There must be a limit"), std::string::npos) << "the release notice comes after";
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("There must be a limit to the number of features..")) << tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitForText("Main Menu"));
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Quit?"));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.ExitCode(), "0");
  // The run started in "here" must leave that directory without a configuration file.
  EXPECT_FALSE(here.Exists("KRVCFG.TDB")) << "nothing is created in the current directory";
}

// Every help topic the editor's menus and screens name is in the help source.
TEST(KrvconfHelp, EveryTopicIsWritten) {
  std::ifstream in(KORV_HELP_SOURCE);
  std::string source(std::istreambuf_iterator<char>(in), {});
  std::vector<int> topics = {1, 1000, 1001, 1500, 1501, 1502, 1503, 1504, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1021,
                             1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035,
                             1036, 1037, 1038, 1039, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1051,
                             1052, 1053, 1054, 1055, 1060, 1061, 1062, 1071, 1072, 1073, 1074, 1075, 1076, 1077,
                             1078, 1079, 1080, 1081, 1082, 1083, 1084, 1090, 1300, 1301, 1600, 1601, 1602, 1603,
                             1604, 1605, 1610, 1611, 1612, 1613, 1614, 1615, 3040, 3042, 3043, 3044, 3045, 3046,
                             3047, 4100, 4101, 4102, 4103, 4104, 4105, 4106, 4107, 4108, 4150, 4151, 4152, 4153,
                             4400, 4401, 4402, 4403, 4404};
  // Topics 4210 to 4226 form an unbroken range, so they are added by a loop.
  for (int t = 4210; t <= 4226; ++t) topics.push_back(t);
  for (int t : topics) {
    // The topic number must be followed by a blank or a newline, so that topic 1 is not satisfied
    // by ".topic 1000".
    EXPECT_TRUE(std::regex_search(source, std::regex("\n\\.topic " + std::to_string(t) + "[ \n]"))) << "topic " << t;
  }
}

}  // namespace
}  // namespace korv
