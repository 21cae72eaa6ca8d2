// The user editor on 5,000 users and 2,500 areas held together by 60,000 subscription
// records; the first user is subscribed to 2,000 areas, every other user to 30. Driven by the
// scripted screen, each figure is one whole run from opening the user list back out of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_system.h"
#include "confedit/user_edit.h"
#include "ui/backend_scripted.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using namespace korv;

constexpr uint32_t kAreas = 2500;
constexpr uint32_t kUsers = 5000;
constexpr uint32_t kBigUserAreas = 2000;
constexpr uint32_t kAreasPerUser = 30;

constexpr KeyPress kEnter{key::kEnter, 13}, kEsc{key::kEsc, 27}, kDown{key::kDown, 0}, kIns{key::kIns, 0},
    kDel{key::kDel, 0}, kF5{key::kF5, 0};

// Appends a chain holding the numbers and returns its head.
uint16_t WriteChain(const std::vector<uint16_t>& entries) {
  uint16_t head = kNilRecord;
  for (size_t i = entries.size(); i > 0;) {
    const size_t first = (i - 1) / subscr::kEntries * subscr::kEntries;
    SubscriptionRecord rec = NewSubscriptionRecord(entries[first]);
    for (size_t e = first + 1; e < i; ++e) rec.SetEntry(int(e - first + 1), entries[e]);
    rec.SetNext(head);
    head = SubscrAppend(rec);
    i = first;
  }
  return head;
}

std::vector<uint16_t> AreasOf(uint32_t u) {
  std::vector<uint16_t> areas;
  if (u == 1)
    for (uint32_t a = 1; a <= kBigUserAreas; ++a) areas.push_back(uint16_t(a));
  else
    for (uint32_t j = 0; j < kAreasPerUser; ++j) areas.push_back(uint16_t((u * 37 + j * 83) % kAreas + 1));
  return areas;
}

struct TemplateDir {
  std::string path;
  ~TemplateDir() { std::filesystem::remove_all(path); }
};

// Built once; every run starts from a copy. The first user's address sorts first in the list.
const std::string& Template() {
  static const TemplateDir dir{[] {
    const std::string d = bench::BenchDirectory("korvuseredit.template");
    bench::MakeBenchSystem(d);
    std::vector<std::vector<uint16_t>> subscribers(kAreas + 1);
    for (uint32_t u = 1; u <= kUsers; ++u) {
      UserRecord rec = NewUserRecord(kFidoUser, Config().record);
      PutAddress(rec.Span(), user::fido::Address, FtnStrToAddr(u == 1 ? "1:1/1" : "2:280/" + std::to_string(u)));
      rec.SetText(user::fido::SysopName, "Sysop " + std::to_string(u));
      rec.SetDword(user::AllowedGroups, kAllGroups);
      const std::vector<uint16_t> areas = AreasOf(u);
      rec.SetWord(user::FirstSubscription, WriteChain(areas));
      UserAppend(rec);
      for (uint16_t a : areas) subscribers[a].push_back(uint16_t(u));
    }
    for (uint32_t a = 1; a <= kAreas; ++a) {
      AreaRecord rec = bench::BenchArea("AREA." + std::to_string(100000 + a), 2, "/BASES/" + std::to_string(a));
      rec.SetWord(area::FirstSubscription, WriteChain(subscribers[a]));
      AreaAppend(rec);
    }
    std::printf("template: %u users, %u areas, %u subscription records\n", UserCount(), AreaCount(), SubscrCount());
    DbCloseAll();
    return d;
  }()};
  return dir.path;
}

void Run(benchmark::State& state, const std::vector<KeyPress>& keys) {
  const std::string work = bench::BenchDirectory("korvuseredit");
  Template();
  for (auto _ : state) {
    state.PauseTiming();
    DbCloseAll();
    std::filesystem::remove_all(work);
    std::filesystem::copy(Template(), work);
    if (!DbOpenAll(DbUser::Editor, work)) std::abort();
    auto backend = std::make_unique<ScriptedBackend>();
    for (KeyPress k : keys) backend->Push({k});
    ScreenUseBackend(std::move(backend));
    ScreenOpen("Bench", "1.0");
    state.ResumeTiming();
    confedit::UserEditorRun();
    state.PauseTiming();
    ScreenClose();
    state.ResumeTiming();
  }
  DbCloseAll();
  std::filesystem::remove_all(work);
}

std::vector<KeyPress> With(std::vector<KeyPress> keys, KeyPress k, int times) {
  keys.insert(keys.end(), size_t(times), k);
  return keys;
}

// The list of 5,000 users, opened and left.
void BM_OpenUserList(benchmark::State& state) { Run(state, {kEsc}); }
BENCHMARK(BM_OpenUserList)->Unit(benchmark::kMillisecond);

// The first user's form and its 2,000 subscribed areas.
void BM_OpenUserSubscriptions(benchmark::State& state) { Run(state, {kEnter, kEnter, kEsc, kEsc, kEsc}); }
BENCHMARK(BM_OpenUserSubscriptions)->Unit(benchmark::kMillisecond);

// 100 of the 500 areas not yet subscribed, tagged and added. A Down follows, since an Esc typed
// ahead would stop the run between two areas.
void BM_Add100Subscriptions(benchmark::State& state) {
  std::vector<KeyPress> keys = With({kEnter, kEnter, kIns}, kF5, 100);
  for (KeyPress k : {kEnter, kDown, kEsc, kEsc, kEsc}) keys.push_back(k);
  Run(state, keys);
}
BENCHMARK(BM_Add100Subscriptions)->Unit(benchmark::kMillisecond);

void BM_Remove100Subscriptions(benchmark::State& state) {
  std::vector<KeyPress> keys = With({kEnter, kEnter}, kF5, 100);
  for (KeyPress k : {kDel, kEnter, kDown, kEsc, kEsc, kEsc}) keys.push_back(k);
  Run(state, keys);
}
BENCHMARK(BM_Remove100Subscriptions)->Unit(benchmark::kMillisecond);

// The first user, with its 2,000 subscriptions.
void BM_DeleteUserWith2000(benchmark::State& state) { Run(state, {kDel, kEnter, kEsc}); }
BENCHMARK(BM_DeleteUserWith2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
