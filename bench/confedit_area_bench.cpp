// The area editor on 20,000 areas and 2,000 users with ten subscriptions each, driven by the
// scripted screen: opening the list, searching it, a global change on every area, and the
// rapid delete of 10,000 areas (one block, and every second area). Each figure is one whole
// run from the groups question back to it, list opening included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_system.h"
#include "confedit/area_edit.h"
#include "confedit/area_io.h"
#include "ui/backend_scripted.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using namespace korv;

constexpr uint32_t kAreas = 20000;
constexpr uint32_t kUsers = 2000;
constexpr uint32_t kSubscriptionsPerUser = 10;

constexpr KeyPress kEnter{key::kEnter, 13}, kDown{key::kDown, 0}, kF2{key::kF2, 0}, kF6{key::kF6, 0},
    kDel{key::kDel, 0}, kCtrlY{0, 25};

// Names in record order: "EVEN" and "ODD" in turn, so an F6 argument tags every second area,
// and "LOW" or "HIGH" for the two halves of the base.
std::string AreaName(uint32_t n) {
  char name[40];
  std::snprintf(name, sizeof name, "%s.%s.%05u", n <= kAreas / 2 ? "LOW" : "HIGH", n % 2 ? "ODD" : "EVEN", n);
  return name;
}

// Removes the template when the program ends.
struct TemplateDir {
  std::string path;
  ~TemplateDir() { std::filesystem::remove_all(path); }
};

// Built once; every run starts from a copy.
const std::string& Template() {
  static const TemplateDir dir{[] {
    const std::string d = bench::BenchDirectory("korvareaedit.template");
    bench::MakeBenchSystem(d);
    for (uint32_t n = 1; n <= kAreas; ++n) {
      AreaRecord a = bench::BenchArea(AreaName(n), 1, "/BASES/AREA" + std::to_string(n) + "/");
      a.SetText(area::UsenetName, "fido." + std::to_string(n));
      AreaAppend(a);
    }
    for (uint32_t u = 1; u <= kUsers; ++u) {
      UserRecord rec = NewUserRecord(kFidoUser, Config().record);
      PutAddress(rec.Span(), user::fido::Address, FtnStrToAddr("2:280/" + std::to_string(u)));
      rec.SetDword(user::AllowedGroups, kAllGroups);
      UserAppend(rec);
      for (uint32_t k = 0; k < kSubscriptionsPerUser; ++k)
        confedit::Connect(uint16_t((u * 97 + k * 2003) % kAreas + 1), uint16_t(u));
    }
    DbCloseAll();
    return d;
  }()};
  return dir.path;
}

// Opens a copy of the template and a scripted screen with the keys.
ScriptedBackend* Start(const std::string& work, const std::vector<KeyPress>& keys) {
  DbCloseAll();
  std::filesystem::remove_all(work);
  std::filesystem::copy(Template(), work);
  if (!DbOpenAll(DbUser::Editor, work)) std::abort();
  auto backend = std::make_unique<ScriptedBackend>();
  ScriptedBackend* raw = backend.get();
  ScreenUseBackend(std::move(backend));
  ScreenOpen("Bench", "1.0");
  for (KeyPress k : keys) raw->Push({k});
  return raw;
}

std::vector<KeyPress> Typed(const std::string& text) {
  std::vector<KeyPress> keys;
  for (char c : text) keys.push_back({0, uint8_t(c)});
  return keys;
}

void Run(benchmark::State& state, const std::vector<KeyPress>& keys) {
  const std::string work = bench::BenchDirectory("korvareaedit");
  Template();
  for (auto _ : state) {
    state.PauseTiming();
    Start(work, keys);
    state.ResumeTiming();
    confedit::AreaEditorRun();
    state.PauseTiming();
    ScreenClose();
    state.ResumeTiming();
  }
  DbCloseAll();
  std::filesystem::remove_all(work);
}

void BM_OpenAreaList(benchmark::State& state) { Run(state, {kEnter}); }
BENCHMARK(BM_OpenAreaList)->Unit(benchmark::kMillisecond);

// Type-ahead to a name near the end, then a name found nowhere: the whole list is searched.
void BM_OpenAndSearch(benchmark::State& state) {
  std::vector<KeyPress> keys{kEnter};
  for (KeyPress k : Typed("LOW.ODD.09999")) keys.push_back(k);
  keys.push_back({0, 'Q'});
  Run(state, keys);
}
BENCHMARK(BM_OpenAndSearch)->Unit(benchmark::kMillisecond);

// F6 with an empty argument tags all 20,000; "Change message base limits" to 500.
void BM_GlobalChangeAllAreas(benchmark::State& state) {
  std::vector<KeyPress> keys{kEnter, kF6, kEnter, kF2};
  for (int i = 0; i < 6; ++i) keys.push_back(kDown);
  keys.push_back(kEnter);
  keys.push_back(kCtrlY);
  for (KeyPress k : Typed("500")) keys.push_back(k);
  keys.push_back(kEnter);
  Run(state, keys);
}
BENCHMARK(BM_GlobalChangeAllAreas)->Unit(benchmark::kMillisecond);

// Tags by argument and deletes without files; no keys follow, since an Esc typed ahead would
// stop a one-by-one deletion.
std::vector<KeyPress> DeleteTagged(const std::string& argument) {
  std::vector<KeyPress> keys{kEnter, kF6};
  for (KeyPress k : Typed(argument)) keys.push_back(k);
  for (KeyPress k : {kEnter, kDel, kEnter, kDown, kEnter}) keys.push_back(k);
  return keys;
}

// The first half of the base: one range.
void BM_RapidDelete10000Block(benchmark::State& state) { Run(state, DeleteTagged("LOW.")); }
BENCHMARK(BM_RapidDelete10000Block)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every second area: the range set takes 1,200 of them, the rest go one by one.
void BM_RapidDelete10000Scattered(benchmark::State& state) { Run(state, DeleteTagged(".ODD.")); }
BENCHMARK(BM_RapidDelete10000Scattered)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
