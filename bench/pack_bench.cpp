// Packing a generated system of 20,000 areas (some deleted), 2,000 users and 80,000
// subscriptions; prints the time of each pack and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_system.h"
#include "core/ftnaddress.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "util/pack.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"

namespace {

using namespace korv;

// Each user gets 80000 / 2000 = 40 subscriptions: 30 consecutive areas and 10 scattered ones.
constexpr uint32_t kAreas = 20000, kUsers = 2000, kSubscriptions = 80000;

std::string MakeSystem() {
  std::string dir = bench::BenchDirectory("korvpack");
  bench::MakeBenchSystem(dir);
  uint32_t seed = 1;
  // A fixed seed, so every iteration builds the same system.
  auto next = [&] { return seed = seed * 1103515245 + 12345, seed >> 8; };
  AreaRecord a = NewAreaRecord(Config().record);
  a.SetDword(area::Groups, 1);
  for (uint32_t i = 1; i <= kAreas; ++i) {
    a.SetText(area::FidoName, "AREA." + std::to_string(next() % 1000000));
    // Every 50th area is marked deleted: 400 of the 20,000.
    a.SetByte(area::Deleted, i % 50 == 0);
    AreaAppend(a);
  }
  for (uint32_t u = 1; u <= kUsers; ++u) {
    UserRecord user = NewUserRecord(kFidoUser, Config().record);
    PutAddress(user.Span(), user::fido::Address, FtnStrToAddr("2:280/" + std::to_string(u)));
    UserAppend(user);
  }
  // Each user takes a run of consecutive areas and some scattered ones.
  for (uint32_t u = 1; u <= kUsers; ++u) {
    UserRecord user;
    UserRead(u, user);
    // start is at most kAreas - 41, so start + 30 stays within the 1-based area numbers.
    uint32_t start = next() % (kAreas - 40);
    for (uint32_t k = 0; k < kSubscriptions / kUsers; ++k) {
      uint16_t areaNr = uint16_t(k < 30 ? start + k + 1 : next() % kAreas + 1);
      AreaRecord area;
      AreaRead(areaNr, area);
      // The area's chain gets the user only when the user's chain took the area. A scattered pick
      // that repeats an area is therefore not added twice.
      if (ChainAdd(user, areaNr) == ChainResult::Done) {
        ChainAdd(area, uint16_t(u));
        AreaWrite(areaNr, area);
      }
    }
    // Each user record is written once, after all its subscriptions.
    UserWrite(u, user);
  }
  return dir;
}

void BM_PackDatabases(benchmark::State& state) {
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Korvane Util", "0.92 gamma");
  for (auto _ : state) {
    // Building the system and setting up the config are untimed; only PackDatabases is measured,
    // and closing and removal are excluded as well.
    state.PauseTiming();
    std::string dir = MakeSystem();
    ConfigSetDefaults(Config().record);
    Config().systemPath = dir;
    state.ResumeTiming();
    PackDatabases(false);
    state.PauseTiming();
    DbCloseAll();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux. It is the peak of the whole process, including building
  // the systems.
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
  ScreenClose();
}
BENCHMARK(BM_PackDatabases)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
