// CHECK of Squish and JAM bases of 25,000 and 100,000 generated messages, beside one read of all
// the base's files with a warm page cache (the floor of any pass over them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_system.h"
#include "core/log.h"
#include "fixtures/jam_fixture.h"
#include "fixtures/squish_fixture.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"
#include "util/check_report.h"
#include "util/jam_check.h"
#include "util/squish_check.h"

namespace {

using namespace korv;

// path is the prefix to which each extension is added; files is what Cat reads.
struct Base {
  std::string path;  // without extension
  std::vector<std::string> files;
};

// The bases live in a directory of their own, removed at the end.
struct BenchDir {
  std::string path = bench::BenchDirectory("korvcheck");
  BenchDir() {
    std::filesystem::create_directories(path);
    LogSetFileName(path + "KORVANE.LOG");
    ScreenUseBackend(HeadlessBackendOpen());
    ScreenOpen("Korvane Util", "bench");
  }
  ~BenchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& Dir() {
  // A function-local static is created on first use and destroyed at exit, so the bases outlive
  // every benchmark and are removed only at the end.
  static const BenchDir dir;
  return dir.path;
}

std::vector<fixture::FixtureMessage> Messages(uint32_t n) {
  fixture::MsgDirOptions options;
  options.messages = n;
  // A fixed seed makes every run generate the same messages.
  options.seed = 21;
  options.longBodyEvery = 100;
  return fixture::MakeMessages(options);
}

const Base& MakeBase(bool jam, uint32_t n) {
  // Keyed by (jam, n), each base is generated once and shared by the Cat and Check benchmarks of
  // the same size.
  static std::map<std::pair<bool, uint32_t>, Base> bases;
  auto [it, fresh] = bases.try_emplace({jam, n});
  if (fresh) {
    Base& b = it->second;
    b.path = Dir() + (jam ? "JAM" : "SQ") + std::to_string(n);
    if (jam) {
      fixture::WriteJamBase(b.path, Messages(n));
      b.files = {b.path + ".JHR", b.path + ".JDT", b.path + ".JDX", b.path + ".JLR"};
    } else {
      fixture::SquishOptions options;
      options.freeEvery = 50;  // a free chain to walk as well
      fixture::WriteSquishBase(b.path, Messages(n), options);
      b.files = {b.path + ".SQD", b.path + ".SQI"};
    }
  }
  return it->second;
}

// Returns the total bytes read, which is also the base's size on disk.
uint64_t Cat(const Base& b) {
  uint64_t total = 0;
  for (const std::string& f : b.files) total += bench::ReadAll(f);
  return total;
}

void Measure(benchmark::State& state, bool jam) {
  const Base& b = MakeBase(jam, uint32_t(state.range(0)));
  AreaRecord a;
  a.SetText(area::FidoName, "BENCH");
  a.SetText(area::FidoPath, b.path);
  // One untimed read first, so the timed check runs with a warm page cache.
  Cat(b);
  for (auto _ : state) {
    // Clears the problem count left by the previous iteration, so CheckProblems reports this run
    // only.
    util::CheckReset();
    util::Progress progress(" Check ");
    jam ? util::JamCheck(a, progress) : util::SquishCheck(a, progress);
    // Any problem reported means the fixture writer and the checker disagree, so the figure is not
    // kept.
    if (util::CheckProblems() != 0) state.SkipWithError("the generated base is not sound");
  }
  state.counters["messages"] = double(state.range(0));
  // The base's total size, in units of 10^6 bytes.
  state.counters["MB"] = double(Cat(b)) / 1e6;
}

void BM_CatSquish(benchmark::State& state) {
  const Base& b = MakeBase(false, uint32_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Cat(b));
}
void BM_CheckSquish(benchmark::State& state) { Measure(state, false); }
void BM_CatJam(benchmark::State& state) {
  const Base& b = MakeBase(true, uint32_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Cat(b));
}
void BM_CheckJam(benchmark::State& state) { Measure(state, true); }

// Gives each registration both message counts, millisecond units and five iterations.
#define SIZES ->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)
BENCHMARK(BM_CatSquish) SIZES;
BENCHMARK(BM_CheckSquish) SIZES;
BENCHMARK(BM_CatJam) SIZES;
BENCHMARK(BM_CheckJam) SIZES;

}  // namespace

BENCHMARK_MAIN();
