// The two commands as a program on the demo system: an export loads back writing nothing, a
// change replaces only the files it touches, and a bad line changes nothing and is named.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <map>

#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

int RunIn(const TempDir& dir, const std::string& command) {
  const std::string shell = "cd '" + dir.path() + "' && LC_ALL=C.UTF-8 " + command + " </dev/null >out.txt 2>err.txt";
  const int status = std::system(shell.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each database and the configuration: its bytes and modification time.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const char* f : {"KRVCFG.TDB", "AREABASE.TDB", "SUBSCRIP.TDB", "USERBASE.TDB", "GRPDESCR.TDB", "LISTSERV.TDB"}) {
    struct stat st {};
    stat((dir / f).c_str(), &st);
    files[f] = dir.Read(f) + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return files;
}

class SetupProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system((std::string(KRVDEMO) + " '" + dir.path() + "' >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(RunIn(dir, KRVCONF " SETUP_EXPORT setup.txt"), 0) << dir.Read("err.txt");
    text = dir.Read("setup.txt");
  }
  TempDir dir;
  std::string text;
};

TEST_F(SetupProgramTest, AnExportLoadsBackWritingNothing) {
  const auto before = Snapshot(dir);
  ASSERT_EQ(RunIn(dir, KRVCONF " SETUP_LOAD setup.txt"), 0) << dir.Read("err.txt");
  EXPECT_NE(dir.Read("out.txt").find("Nothing to change"), std::string::npos);
  EXPECT_EQ(Snapshot(dir), before);
  EXPECT_FALSE(dir.Exists("SETUP.$$S"));
}

// A load killed after its intent file was written is completed by the next program before it
// reads the configuration: never the old configuration beside the new databases.
TEST_F(SetupProgramTest, AnInterruptedLoadIsCompletedBeforeTheConfigurationIsRead) {
  const std::string old = dir.Read("KRVCFG.TDB");
  const size_t at = text.find("SysopName = ");
  ASSERT_NE(at, std::string::npos);
  dir.Write("changed.txt", text.substr(0, at) + "SysopName = \"New Sysop\"\n" + text.substr(text.find('\n', at) + 1));
  ASSERT_EQ(RunIn(dir, KRVCONF " SETUP_LOAD changed.txt"), 0) << dir.Read("err.txt");
  // As if killed between writing the intent and renaming: the new file still under its work name.
  std::rename((dir / "KRVCFG.TDB").c_str(), (dir / "KRVCFG.$$$").c_str());
  dir.Write("KRVCFG.TDB", old);
  dir.Write("SETUP.$$S", "KRVCFG.$$$\tKRVCFG.TDB\t\nEND\n");
  ASSERT_EQ(RunIn(dir, KRVCONF " SETUP_EXPORT after.txt"), 0) << dir.Read("err.txt");
  EXPECT_NE(dir.Read("after.txt").find("SysopName = \"New Sysop\""), std::string::npos);
  EXPECT_FALSE(dir.Exists("SETUP.$$S") || dir.Exists("KRVCFG.$$$"));
}

TEST_F(SetupProgramTest, AChangeReplacesOnlyTheFilesItTouches) {
  const size_t at = text.find("\n", text.find("FidoPath = ", text.find("[area FIDO.TECH]\n")));
  ASSERT_NE(at, std::string::npos);
  dir.Write("changed.txt", std::string(text).insert(at + 1, "FidoAge = 30\n"));  // in the fields' order
  const auto before = Snapshot(dir);
  ASSERT_EQ(RunIn(dir, KRVCONF " SETUP_LOAD --check changed.txt"), 0);
  EXPECT_EQ(Snapshot(dir), before);
  ASSERT_EQ(RunIn(dir, KRVCONF " SETUP_LOAD changed.txt"), 0) << dir.Read("err.txt");
  EXPECT_NE(dir.Read("out.txt").find("area FIDO.TECH: FidoAge 10 -> 30\n1 changes made"), std::string::npos)
      << dir.Read("out.txt");
  const auto after = Snapshot(dir);
  for (const auto& [name, state] : before) EXPECT_EQ(after.at(name) != state, name == "AREABASE.TDB") << name;
  EXPECT_FALSE(dir.Exists("SETUP.$$S") || dir.Exists("SETUP.$$D") || dir.Exists("AREABASE.$$$"));
  ASSERT_EQ(RunIn(dir, KRVCONF " SETUP_EXPORT again.txt"), 0);
  EXPECT_EQ(dir.Read("again.txt"), dir.Read("changed.txt"));
}

TEST_F(SetupProgramTest, ABadLineIsNamedAndChangesNothing) {
  const size_t at = text.find("[area FIDO.TECH]\n");
  dir.Write("bad.txt", std::string(text).insert(at + 17, "FidoAge = 30\nFidoLimit = lots\n"));
  const int line = int(std::count(text.begin(), text.begin() + long(at), '\n')) + 3;
  const auto before = Snapshot(dir);
  EXPECT_EQ(RunIn(dir, KRVCONF " SETUP_LOAD bad.txt"), 1);
  EXPECT_EQ(dir.Read("err.txt"), "krvconf: bad.txt line " + std::to_string(line) +
                                     ": FidoLimit is a whole number from 0 to 65535; nothing was changed\n");
  EXPECT_EQ(Snapshot(dir), before);
}

}  // namespace
}  // namespace korv
