// A JAM base of 100,000 generated messages (threads with MSGID/REPLY, long subfields, deleted
// messages): walking it in index order with every header and its subfields (what linking and
// purging read), walking it in header order (what the index rebuild and renumbering read), and
// storing one more message under the lock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixtures/jam_fixture.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_read.h"
#include "msgbase/jam_write.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"

namespace {

using namespace korv;

constexpr uint32_t kMessages = 100000;

const std::string& Base() {
  static const std::string base = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("korvjam." + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(d);
    fixture::MsgDirOptions options;
    options.messages = kMessages;
    options.longBodyEvery = 0;
    fixture::JamOptions jam;
    jam.deletedEvery = 10;
    jam.longSubfieldEvery = 7;
    fixture::WriteJamBase(d + "AREA", fixture::MakeMessages(options), jam);
    return d + "AREA";
  }();
  return base;
}

void BM_WalkByIndex(benchmark::State& state) {
  JamBase b;
  b.Open(JamMode::Shared, "BENCH", Base());
  for (auto _ : state) {
    JamIndexWalker walk(b);
    uint32_t position = 0, n = 0;
    JamIndexRecord r;
    JamMsgHeader h;
    std::string subfields;
    while (walk.Next(position, r)) n += b.ReadMessage(r.headerOffset, h, subfields);
    benchmark::DoNotOptimize(n);
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_WalkByIndex)->Unit(benchmark::kMillisecond);

void BM_WalkByHeader(benchmark::State& state) {
  JamBase b;
  b.Open(JamMode::Exclusive, "BENCH", Base());
  for (auto _ : state) {
    JamHeaderWalker walk(b);
    JamMessage m;
    std::vector<JamSubfield> subfields;
    uint32_t n = 0;
    while (walk.Next(m)) n += JamParseSubfields(m.subfields, subfields);
    benchmark::DoNotOptimize(n);
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_WalkByHeader)->Unit(benchmark::kMillisecond);

void BM_SaveOne(benchmark::State& state) {
  ConfigSetDefaults(Config().record);
  MsgsClear();
  Msg().toName = "Sysop";
  Msg().date = "05 Mar 24  13:45:06";
  for (int i = 0; i < 20; ++i) MsgsAddText(kBodyLine, "a line of a netmail stored by the import " + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(JamSaveMessage("BENCH", Base()));
}
BENCHMARK(BM_SaveOne)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(std::filesystem::path(Base()).parent_path());
  return 0;
}
