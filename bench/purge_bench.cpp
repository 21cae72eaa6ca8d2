// PURGE of a generated Squish base of 100,000 messages (about 180 MB) down to 50,000, flushes
// included, beside one plain read of the same files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_system.h"
#include "fixtures/squish_fixture.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"
#include "util/driver.h"

namespace {

using namespace korv;

// Generated once and written as a Squish base; the area is given half of it, 50,000, as the last
// argument of BenchArea.
constexpr uint32_t kMessages = 100000;

// Static, so both benchmarks in this file share one directory.
std::string Dir() {
  static const std::string dir = bench::BenchDirectory("korvpurge");
  return dir;
}

const std::vector<fixture::FixtureMessage>& Messages() {
  // Built on first use and shared by both benchmarks, so generating the messages is never timed.
  static const std::vector<fixture::FixtureMessage> msgs = [] {
    fixture::MsgDirOptions o;
    o.messages = kMessages;
    o.longBodyEvery = 12;
    return fixture::MakeMessages(o);
  }();
  return msgs;
}

void MakeSystem() {
  bench::MakeBenchSystem(Dir());
  AreaAppend(bench::BenchArea("BIG.ECHO", 2, Dir() + "big", kMessages / 2));
}

void BM_CatSquishBase(benchmark::State& state) {
  MakeSystem();
  fixture::WriteSquishBase(Dir() + "big", Messages());
  // Summing both reads and passing the sum to DoNotOptimize keeps the compiler from dropping them.
  for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAll(Dir() + "big.SQD") + bench::ReadAll(Dir() + "big.SQI"));
  // The MB counter covers the .SQD file only.
  state.counters["MB"] = double(bench::ReadAll(Dir() + "big.SQD")) / 1e6;
  DbCloseAll();
}
BENCHMARK(BM_CatSquishBase)->Unit(benchmark::kMillisecond);

void BM_PurgeSquishBaseToHalf(benchmark::State& state) {
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Korvane Util", "0.92 gamma");
  MakeSystem();
  for (auto _ : state) {
    // The purge shrinks the base, so each iteration writes it anew with timing paused, and only
    // UtilPurgeAll is measured.
    state.PauseTiming();
    fixture::WriteSquishBase(Dir() + "big", Messages());
    bench::ReadAll(Dir() + "big.SQD");  // a warm page cache
    state.ResumeTiming();
    util::UtilPurgeAll(0x03FFFFFF);
  }
  DbCloseAll();
  ScreenClose();
  // The directory is removed only here, after the purge has run.
  std::filesystem::remove_all(Dir());
}
BENCHMARK(BM_PurgeSquishBaseToHalf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
