// Ctrl+C during a headless run: the program ends after the area it is at, as Esc ends a run,
// every base whole (the old one or the rewritten one), and a standard error that is no terminal
// gets nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "fixtures/squish_fixture.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using Clock = std::chrono::steady_clock;
using test::TempDir;

constexpr int kAreas = 8;

std::string Base(int i) { return "big/sq" + std::to_string(i); }

// krvutil in dir, standard input from /dev/null, standard output and error to files of their own.
pid_t Start(const TempDir& dir, const char* command) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666), 1);
    dup2(open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666), 2);
    execl(KRVUTIL, "krvutil", command, "Z", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int Finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A demo system with kAreas Squish areas of their own in group Z, each to be purged to 50 messages.
void MakeSystem(const TempDir& sys) {
  ASSERT_EQ(std::system((std::string(KRVDEMO) + " '" + sys.path() + "' >/dev/null").c_str()), 0);
  std::filesystem::create_directory(sys / "big");
  ASSERT_TRUE(DbOpenAll(DbUser::Utility, sys.path()));
  ConfigSetDefaults(Config().record);
  fixture::MsgDirOptions o;
  o.messages = 3000;
  o.longBodyEvery = 0;
  for (int i = 1; i <= kAreas; ++i) {
    o.seed = uint32_t(i);
    fixture::WriteSquishBase(sys / Base(i), fixture::MakeMessages(o));
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, "BIG" + std::to_string(i));
    a.SetByte(area::FidoBaseType, 2);
    a.SetText(area::FidoPath, "./" + Base(i));
    a.SetDword(area::Groups, 1u << 25);
    a.SetWord(area::FidoLimit, 50);
    AreaAppend(a);
  }
  DbCloseAll();
}

void WaitForStart(const TempDir& dir) {
  while (dir.Read("stdout.txt").find("Started purging all areas") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string Files(const TempDir& dir, int i) { return dir.Read(Base(i) + ".SQD") + dir.Read(Base(i) + ".SQI"); }

TEST(InterruptTest, CtrlCEndsAPurgeAfterAWholeArea) {
  TempDir sys, purged;
  MakeSystem(sys);
  std::filesystem::copy(sys.path(), purged.path(), std::filesystem::copy_options::recursive |
                                                       std::filesystem::copy_options::overwrite_existing);
  // How long the areas take, from the start line on (start-up is not part of it).
  const pid_t first = Start(purged, "PURGE");
  WaitForStart(purged);
  const auto begun = Clock::now();
  ASSERT_EQ(Finish(first), 0);
  const auto areas = Clock::now() - begun;
  EXPECT_EQ(purged.Read("stderr.txt"), "");  // no terminal: no counter
  ASSERT_NE(Files(purged, 1), Files(sys, 1));

  std::vector<std::string> original;
  for (int i = 1; i <= kAreas; ++i) original.push_back(Files(sys, i));
  const pid_t pid = Start(sys, "PURGE");
  WaitForStart(sys);
  std::this_thread::sleep_for(areas / 3);  // somewhere inside the areas
  kill(pid, SIGINT);
  EXPECT_EQ(Finish(pid), 0);
  EXPECT_EQ(sys.Read("stderr.txt"), "");
  // The areas before the interrupt are purged whole, the others untouched, and not all were reached.
  int done = 0;
  while (done < kAreas && Files(sys, done + 1) == Files(purged, done + 1)) ++done;
  EXPECT_LT(done, kAreas);
  for (int i = done + 1; i <= kAreas; ++i) EXPECT_TRUE(Files(sys, i) == original[i - 1]) << i;
  const std::string out = sys.Read("stdout.txt");
  EXPECT_NE(out.find("Purging finished\n         Purged "), std::string::npos) << out;
  EXPECT_NE(out.find(" bytes in " + std::to_string(done) + " areas."), std::string::npos) << out;
  EXPECT_NE(out.find("Ending program"), std::string::npos) << out;
}

}  // namespace
}  // namespace korv
