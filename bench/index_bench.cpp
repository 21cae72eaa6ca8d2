// The area index on a generated area base of 50,000 areas: building it, and 100,000 lookups
// by name (hits and misses alike).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_system.h"
#include "core/ftnaddress.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/index.h"

namespace {

using namespace korv;

constexpr uint32_t kAreas = 50000;
constexpr int kLookups = 100000;

std::string AreaName(uint32_t i) { return "FIDONET.AREA." + std::to_string(i); }

// A system directory with kAreas areas, written once per process.
const std::string& System() {
  // The lambda runs once per process; main removes the directory at exit.
  static const std::string dir = [] {
    std::string d = bench::BenchDirectory("korvbench");
    bench::MakeBenchSystem(d);
    // One record is reused; each append writes it under the next name.
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetDword(area::Groups, 1);
    for (uint32_t i = 1; i <= kAreas; ++i) {
      a.SetText(area::FidoName, AreaName(i));
      a.SetText(area::UsenetName, "fido.area." + std::to_string(i));
      AreaAppend(a);
    }
    return d;
  }();
  return dir;
}

void BM_BuildAreaIndex(benchmark::State& state) {
  System();
  for (auto _ : state) {
    // The index is freed first so every iteration builds it from nothing.
    FreeAreaIndex();
    ReadAreaBaseIndexTable();
  }
  state.counters["areas"] = kAreas;
}
BENCHMARK(BM_BuildAreaIndex)->Unit(benchmark::kMillisecond);

void BM_LookupByName(benchmark::State& state) {
  System();
  FreeAreaIndex();
  ReadAreaBaseIndexTable();
  for (auto _ : state) {
    uint32_t found = 0;
    // Numbers run from 1 to 55,000, so names above 50,000 miss: i = 7143 gives 50,002, a miss.
    // About one lookup in eleven misses.
    for (int i = 0; i < kLookups; ++i) found += AreaByFidoName(AreaName(uint32_t(i) * 7 % (kAreas + 5000) + 1)) != kNilRecord;
    benchmark::DoNotOptimize(found);
  }
  state.counters["lookups"] = kLookups;
}
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Closes the databases before removing their directory. System() here builds the base if no
  // benchmark ran.
  DbCloseAll();
  std::filesystem::remove_all(System());
  return 0;
}
