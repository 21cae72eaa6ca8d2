// A pick list of 20,000 area names on a 25-row screen: filling and sorting it, and the keys
// a sysop presses in it (moving, paging, searching, tagging), each with its redraw. The
// figure that matters is the time per key: far below what a user could notice.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ui/keys.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"

namespace {

using namespace korv;

constexpr int kItems = 20000;

// Shows nothing; plays its keys, then Esc.
class PlayBackend final : public ScreenBackend {
 public:
  std::deque<KeyPress> keys;
  int Columns() const override { return 80; }
  int Rows() const override { return 25; }
  bool HasColour() const override { return true; }
  bool ChecksSize() const override { return false; }
  bool Headless() const override { return false; }
  void Show(const CellGrid&, const CursorState&) override {}
  KeyPress ReadKey() override {
    if (keys.empty()) return {key::kEsc, 27};
    KeyPress k = keys.front();
    keys.pop_front();
    return k;
  }
  bool KeyWaiting() override { return !keys.empty(); }
  void Bell() override {}
  void Close() override {}
};

PlayBackend* g_backend = nullptr;

void OpenScreen() {
  auto backend = std::make_unique<PlayBackend>();
  g_backend = backend.get();
  ScreenUseBackend(std::move(backend));
  ScreenOpen("Bench", "1.0");
}

// Echo area names in no particular order, as an area base read in record order holds them.
std::vector<std::string> AreaNames() {
  static const char* kNets[] = {"FIDO", "R50", "Z2", "SU", "AMIGA", "LINUX", "OS2", "MUFFIN"};
  static const char* kTopics[] = {"SYSOP", "GENERAL", "CHAT", "FILES", "NEWS", "TECH", "HUMOR", "ADS"};
  std::vector<std::string> names;
  uint32_t seed = 7;
  for (int i = 0; i < kItems; ++i) {
    seed = seed * 1103515245 + 12345;
    names.push_back(std::string(kNets[(seed >> 8) % 8]) + "." + kTopics[(seed >> 12) % 8] + "." +
                    std::to_string(i));
  }
  return names;
}

void FillList() {
  static const std::vector<std::string> names = AreaNames();
  ListCreate(3, 3, 70, 21, kListTopLeft, "Configured Areas for group(s) A", 1101);
  for (int i = 0; i < kItems; ++i) ListAdd(names[static_cast<size_t>(i)], static_cast<uint16_t>(i + 1), kListLast);
}

void BM_FillAndSort(benchmark::State& state) {
  OpenScreen();
  for (auto _ : state) {
    FillList();
    ListSort();
    ListClose();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  ScreenClose();
}
BENCHMARK(BM_FillAndSort)->Unit(benchmark::kMillisecond);

// Each iteration runs the list once with the keys given; the rate is keys per second.
void RunKeys(benchmark::State& state, const std::vector<KeyPress>& keys) {
  OpenScreen();
  FillList();
  ListSort();
  for (auto _ : state) {
    g_backend->keys.assign(keys.begin(), keys.end());
    benchmark::DoNotOptimize(ListRun(false, {}));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size() + 1));
  ListClose();
  ScreenClose();
}

std::vector<KeyPress> Repeat(KeyPress k, int n) { return std::vector<KeyPress>(static_cast<size_t>(n), k); }

void BM_ScrollDown(benchmark::State& state) {
  std::vector<KeyPress> keys{{key::kCtrlHome, 0}};
  for (KeyPress k : Repeat({key::kDown, 0}, 500)) keys.push_back(k);
  RunKeys(state, keys);
}
BENCHMARK(BM_ScrollDown)->Unit(benchmark::kMillisecond);

void BM_PageThroughAll(benchmark::State& state) {
  std::vector<KeyPress> keys{{key::kCtrlHome, 0}};
  for (KeyPress k : Repeat({key::kPgDn, 0}, kItems / 17 + 2)) keys.push_back(k);
  RunKeys(state, keys);
}
BENCHMARK(BM_PageThroughAll)->Unit(benchmark::kMillisecond);

// Names near the end of the sorted list, one letter at a time, then back again.
void BM_SearchTyping(benchmark::State& state) {
  std::vector<KeyPress> keys;
  for (char c : std::string("Z2.TECH.1999")) keys.push_back({0, static_cast<uint8_t>(c)});
  for (KeyPress k : Repeat({key::kBackspace, 8}, 11)) keys.push_back(k);
  keys.push_back({0, 'q'});  // found nowhere: the whole list is searched
  RunKeys(state, keys);
}
BENCHMARK(BM_SearchTyping)->Unit(benchmark::kMillisecond);

// F6 with an empty argument tags all 20,000, F7 untags them; Alt+PgDn then finds no tag.
void BM_TagAllUntagAllSeekTag(benchmark::State& state) {
  RunKeys(state, {{key::kF6, 0}, {key::kEnter, 13}, {key::kF7, 0}, {key::kEnter, 13},
                  {key::kCtrlHome, 0}, {key::kAltPgDn, 0}});
}
BENCHMARK(BM_TagAllUntagAllSeekTag)->Unit(benchmark::kMillisecond);

void BM_GotoLast(benchmark::State& state) {
  OpenScreen();
  FillList();
  for (auto _ : state) benchmark::DoNotOptimize(ListGoto(static_cast<uint16_t>(kItems)));
  ListClose();
  ScreenClose();
}
BENCHMARK(BM_GotoLast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
