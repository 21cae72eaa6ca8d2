// PURGE of a generated JAM base of 100,000 messages (about 180 MB) down to half its messages by
// the count limit, flushes included, beside one plain read of the same files; a quarter of the
// base shows how the time grows with the size.
#include <benchmark/benchmark.h>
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
  static const std::string dir = bench::BenchDirectory("korvjampurge");
  return dir;
}

std::vector<fixture::FixtureMessage> Messages(uint32_t n) {
  fixture::MsgDirOptions o;
  o.messages = n;
  o.longBodyEvery = 0;
  return fixture::MakeMessages(o);
}

void WriteBase(const std::vector<fixture::FixtureMessage>& messages) {
  fixture::JamOptions jam;
  jam.longSubfieldEvery = 7;
  fixture::WriteJamBase(Dir() + "big", messages, jam);
}

void MakeSystem(uint32_t limit) {
  bench::MakeBenchSystem(Dir());
  AreaAppend(bench::BenchArea("BIG.ECHO", 3, Dir() + "big", uint16_t(limit)));
}

uint64_t ReadBase() { return bench::ReadAll(Dir() + "big.JHR") + bench::ReadAll(Dir() + "big.JDT") + bench::ReadAll(Dir() + "big.JDX"); }

void BM_CatJamBase(benchmark::State& state) {
  std::filesystem::create_directories(Dir());
  WriteBase(Messages(uint32_t(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(ReadBase());
  state.counters["MB"] = double(ReadBase()) / 1e6;
  std::filesystem::remove_all(Dir());
}
BENCHMARK(BM_CatJamBase)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The count limit takes half of the messages: one rewrite of the base where passes of at most
// 128 deletions each would rewrite it 392 times for 100,000 messages.
void BM_PurgeJamBaseToHalf(benchmark::State& state) {
  const uint32_t n = uint32_t(state.range(0));
  const std::vector<fixture::FixtureMessage> messages = Messages(n);
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Korvane Util", "0.92 gamma");
  MakeSystem(n / 2);
  for (auto _ : state) {
    state.PauseTiming();
    WriteBase(messages);
    ReadBase();  // a warm page cache
    state.ResumeTiming();
    util::UtilPurgeAll(0x03FFFFFF);
  }
  DbCloseAll();
  ScreenClose();
  std::filesystem::remove_all(Dir());
}
BENCHMARK(BM_PurgeJamBaseToHalf)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
