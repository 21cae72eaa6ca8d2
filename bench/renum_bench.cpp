// RENUM of a 60,000-file *.MSG directory, RENUMJAM and INDEX of a 100,000-message JAM base:
// the time of each, and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_system.h"
#include "fixtures/jam_fixture.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"
#include "util/driver.h"

namespace {

using namespace korv;

std::string Dir() {
  static const std::string dir = bench::BenchDirectory("korvrenum");
  return dir;
}

// Rebuilds the system with one area named BIG of the given type (1 for the *.MSG directory, 3 for
// JAM) at path.
void System(uint8_t type, const std::string& path) {
  bench::MakeBenchSystem(Dir());
  Config().record.SetByte(cfg::NetmailType, 2);  // the netmail base takes no part
  AreaAppend(bench::BenchArea("BIG", type, path));
}

// Runs the generator in a child process, so that its memory does not count as the tool's.
template <typename Fn>
void InChild(Fn fn) {
  // The child runs fn and leaves through _exit, so it never returns into the benchmark loop. The
  // parent blocks in waitpid until the child has gone, and the child's pages never count in this
  // process's ru_maxrss.
  pid_t pid = fork();
  if (pid == 0) {
    fn();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

void PeakMemory(benchmark::State& state) {
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB. It is the peak over the
  // whole process, so earlier benchmarks of the same run are included.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void Screen() {
  // The static flag makes all three benchmarks open the headless screen only once; nothing here
  // closes it.
  static bool open = false;
  if (open) return;
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Korvane Util", "0.92 gamma");
  open = true;
}

void BM_RenumMsgDirectory60000(benchmark::State& state) {
  Screen();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration rebuilds the system and writes 60,000 files numbered from 5000, because the
    // previous renumbering changed them; all of this is untimed.
    System(1, Dir() + "msgs/");
    fixture::MsgDirOptions o;
    o.messages = 60000;
    o.firstNumber = 5000;
    o.longBodyEvery = 0;
    std::filesystem::create_directories(Dir() + "msgs/");
    InChild([&] { fixture::WriteMsgDirectory(Dir() + "msgs/", o); });
    state.ResumeTiming();
    util::UtilRenumberMsgAll(0x03FFFFFF);
  }
  PeakMemory(state);
}
BENCHMARK(BM_RenumMsgDirectory60000)->Unit(benchmark::kMillisecond)->Iterations(2);

void WriteBigJamBase() {
  InChild([] {
    fixture::MsgDirOptions o;
    o.messages = 100000;
    o.longBodyEvery = 12;
    fixture::WriteJamBase(Dir() + "jam", fixture::MakeMessages(o), {1000, 9, 0});
  });
}

void BM_RenumJam100000(benchmark::State& state) {
  Screen();
  for (auto _ : state) {
    state.PauseTiming();
    System(3, Dir() + "jam");
    WriteBigJamBase();
    state.ResumeTiming();
    util::UtilRenumberJamAll(0x03FFFFFF);
  }
  PeakMemory(state);
}
BENCHMARK(BM_RenumJam100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IndexJam100000(benchmark::State& state) {
  Screen();
  // The base is written once, and INDEX then runs three times on the same files.
  System(3, Dir() + "jam");
  WriteBigJamBase();
  for (auto _ : state) util::UtilIndexAll(0x03FFFFFF);
  PeakMemory(state);
  DbCloseAll();
  // The directory is removed here only.
  std::filesystem::remove_all(Dir());
}
BENCHMARK(BM_IndexJam100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
