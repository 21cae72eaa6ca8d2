#include "platform/swap.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hostfile.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

const std::vector<Replacement> kAllowed = {{"A.NEW", "A", "A.OLD"}, {"B.NEW", "B", ""}};

TEST(Swap, ReplacesEveryFileAndKeepsBackups) {
  TempDir t;
  t.Write("A", "old a");
  t.Write("B", "old b");
  t.Write("A.NEW", "new a");
  t.Write("B.NEW", "new b");
  SwapFailure f;
  ASSERT_TRUE(SwapCommit(t / "X.$$S", {{t / "A.NEW", t / "A", t / "A.OLD"}, {t / "B.NEW", t / "B", ""}}, f));
  EXPECT_EQ(t.Read("A"), "new a");
  EXPECT_EQ(t.Read("A.OLD"), "old a");
  EXPECT_EQ(t.Read("B"), "new b");
  EXPECT_FALSE(t.Exists("X.$$S"));
}

TEST(Swap, InterruptedSwapIsRolledForward) {
  TempDir t;
  // Killed after the first replacement: A is new already, B is still old.
  t.Write("A", "new a");
  t.Write("A.OLD", "old a");
  t.Write("B", "old b");
  t.Write("B.NEW", "new b");
  t.Write("X.$$S", "A.NEW\tA\tA.OLD\nB.NEW\tB\t\nEND\n");
  SwapFailure f;
  EXPECT_EQ(SwapRecover(t / "X.$$S", kAllowed, f), SwapRecovery::Completed);
  EXPECT_EQ(t.Read("A"), "new a");
  EXPECT_EQ(t.Read("A.OLD"), "old a");  // not moved a second time
  EXPECT_EQ(t.Read("B"), "new b");
  EXPECT_EQ(SwapRecover(t / "X.$$S", kAllowed, f), SwapRecovery::NothingToDo);
}

// A renumbering kind of swap: moves to free names and a step of the caller's own.
TEST(Swap, MovesAndOwnStepsAreRolledForward) {
  TempDir t;
  t.Write("B", "a");  // moved before the kill
  t.Write("C", "c");
  t.Write("X.$$S", "A\tB\nC\tD\nNOTE\t7\nEND\n");
  std::vector<std::string> ran;
  SwapSteps steps{{}, [](const SwapStep& s) { return s.name == "NOTE"; }, [&](const SwapStep& s) {
                    ran.push_back(s.value);
                    return true;
                  }};
  SwapFailure f;
  EXPECT_EQ(SwapRecover(t / "X.$$S", [](const Replacement& r) { return r.move; }, f, steps), SwapRecovery::Completed);
  EXPECT_EQ(t.Read("B"), "a");
  EXPECT_EQ(t.Read("D"), "c");
  EXPECT_FALSE(t.Exists("C"));
  EXPECT_EQ(ran, std::vector<std::string>{"7"});
  EXPECT_FALSE(t.Exists("X.$$S"));
}

TEST(Swap, AMoveNeverReplacesAFile) {
  TempDir t;
  t.Write("A", "moving");
  t.Write("B", "there");
  SwapFailure f;
  EXPECT_TRUE(SwapCommit(t / "X.$$S", {{t / "A", t / "B", "", true}}, f));
  EXPECT_EQ(t.Read("B"), "there");
  EXPECT_EQ(t.Read("A"), "moving");
}

TEST(Swap, IntentCutShortIsNoIntent) {
  TempDir t;
  t.Write("A", "old a");
  t.Write("A.NEW", "new a");
  t.Write("B", "old b");
  t.Write("B.NEW", "new b");
  // Written only in part when the power went: no rename had begun, none may be done now.
  t.Write("X.$$S", "A.NEW\tA\t\nB.NEW\t");
  SwapFailure f;
  EXPECT_EQ(SwapRecover(t / "X.$$S", kAllowed, f), SwapRecovery::NothingToDo);
  EXPECT_EQ(t.Read("A"), "old a");
  EXPECT_EQ(t.Read("B"), "old b");
  EXPECT_FALSE(t.Exists("X.$$S"));
}

// An intent file that is not what this swap writes is refused whole: nothing renamed, the file
// kept for the sysop, and the reason given.
TEST(Swap, AnUntrustedIntentIsNeverCarriedOut) {
  const std::string longName(300, 'L');
  struct Case {
    const char* what;
    std::string intent;
  } cases[] = {
      {"a file of another directory", "../A.NEW\tA\t\nEND\n"},
      {"a full path", "/etc/passwd\tA\t\nEND\n"},
      {"a target the swap does not replace", "A.NEW\tC\t\nEND\n"},
      {"a line without its fields", "A.NEW\tA\tA.OLD\ngarbage\nEND\n"},
      {"a step of the caller's own where none is expected", "A.NEW\tA\tA.OLD\nNOTE\t7\nEND\n"},
      {"a name longer than a DOS line", longName + "\tA\t\nEND\n"},
  };
  for (const Case& c : cases) {
    TempDir t;
    t.Write("A", "old a");
    t.Write("A.NEW", "new a");
    t.Write("X.$$S", c.intent);
    SwapFailure f;
    EXPECT_EQ(SwapRecover(t / "X.$$S", kAllowed, f), SwapRecovery::Failed) << c.what;
    EXPECT_EQ(t.Read("A"), "old a") << c.what;
    EXPECT_TRUE(t.Exists("X.$$S")) << c.what;
    EXPECT_NE(f.Describe().find("X.$$S"), std::string::npos) << c.what << ": " << f.Describe();
  }
}

// Long system directories are whole in the intent: its lines hold bare names of its directory.
TEST(Swap, LongDirectoriesAreRolledForwardWhole) {
  TempDir top;
  const std::string dir = top / std::string(200, 'd') + "/" + std::string(200, 'e');
  std::filesystem::create_directories(dir);
  auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  write(dir + "/A", "old a");
  write(dir + "/A.NEW", "new a");
  write(dir + "/B.NEW", "new b");
  SwapFailure f;
  ASSERT_TRUE(SwapCommit(dir + "/X.$$S", {{dir + "/A.NEW", dir + "/A", dir + "/A.OLD"}, {dir + "/B.NEW", dir + "/B", ""}}, f));
  std::ifstream a(dir + "/A"), old(dir + "/A.OLD");
  std::string aText, oldText;
  std::getline(a, aText);
  std::getline(old, oldText);
  EXPECT_EQ(aText, "new a");
  EXPECT_EQ(oldText, "old a");
}

TEST(Swap, ASwapNeverReachesOutsideItsDirectory) {
  TempDir t, other;
  t.Write("A.NEW", "new a");
  other.Write("A", "elsewhere");
  SwapFailure f;
  EXPECT_FALSE(SwapCommit(t / "X.$$S", {{t / "A.NEW", other / "A", ""}}, f));
  EXPECT_EQ(other.Read("A"), "elsewhere");
  EXPECT_FALSE(t.Exists("X.$$S"));
}

// Whatever has a work file's name (a stale file, a link planted there, a dangling link) is
// removed, never written through; the file the link pointed at stays as it was.
TEST(Swap, WorkFilesNeverFollowAPlantedLink) {
  TempDir t;
  t.Write("victim", "precious");
  for (const char* link : {"OUT.TXT.$$$", "NEW.$$$"}) std::filesystem::create_symlink(t / "victim", t / link);
  std::filesystem::create_symlink(t / "nowhere", t / "DANGLING.$$$");
  ASSERT_TRUE(WriteFileWhole(t / "OUT.TXT", "report"));
  EXPECT_EQ(t.Read("OUT.TXT"), "report");
  for (const char* name : {"NEW.$$$", "DANGLING.$$$"}) {
    int fd = CreateFile(t / name, CreateMode::Replace);
    ASSERT_GE(fd, 0) << name;
    ASSERT_TRUE(WriteAll(fd, "work", 4));
    close(fd);
    EXPECT_FALSE(std::filesystem::is_symlink(t / name)) << name;
  }
  EXPECT_EQ(t.Read("victim"), "precious");
  EXPECT_FALSE(t.Exists("nowhere"));
  EXPECT_EQ(CreateFile(t / "NEW.$$$", CreateMode::Exclusive), -1);
}

}  // namespace
}  // namespace korv
