// A Squish base of 100,000 generated messages (threads, kludges, SEEN-BY/PATH): opening it with
// its index, walking the message chain with every message header (what linking and purging
// read), rebuilding the index, and storing one more message under the lock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/squish_fixture.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_rebuild.h"
#include "msgbase/squish_walk.h"
#include "msgbase/squish_write.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database_records.h"

namespace {

using namespace korv;

constexpr uint32_t kMessages = 100000;

// The base is generated once, on first use, through a function-local static. Every benchmark and
// main share it. The process id in the name keeps concurrent runs apart.
const std::string& Dir() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("korvsq." + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(d);
    fixture::MsgDirOptions options;
    options.messages = kMessages;
    options.longBodyEvery = 0;
    fixture::WriteSquishBase(d + "AREA", fixture::MakeMessages(options));
    return d;
  }();
  return dir;
}

// An area record naming the generated base, for the calls that take an area rather than a path.
AreaRecord Area() {
  AreaRecord a;
  a.SetText(area::FidoName, "BENCH");
  a.SetText(area::FidoPath, Dir() + "AREA");
  return a;
}

void BM_OpenWithIndex(benchmark::State& state) {
  const std::string base = Dir() + "AREA";
  for (auto _ : state) {
    SquishBase b;
    benchmark::DoNotOptimize(b.OpenExisting(base));
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_OpenWithIndex)->Unit(benchmark::kMillisecond);

// The base is opened once, outside the timed loop. Each iteration walks the message chain from the
// header's first frame, reading every message header, and looks each frame up in the index;
// counting nonzero UMSGIDs keeps that lookup from being dropped.
void BM_WalkHeaders(benchmark::State& state) {
  SquishBase b;
  b.OpenExisting(Dir() + "AREA");
  for (auto _ : state) {
    SquishWalker walk(b.DataFd(), b.FrameLimit(), b.Header().Dword(sqbase::FirstFrame), SquishChain::Messages, b.Base());
    SquishFrame f;
    SquishMsgHeader h;
    uint32_t n = 0;
    while (walk.Next(f, &h))
      if (std::optional<size_t> at = b.Index().Find(f.offset)) n += b.Index().Records()[*at].umsgid != 0;
    benchmark::DoNotOptimize(n);
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_WalkHeaders)->Unit(benchmark::kMillisecond);

void BM_RebuildIndex(benchmark::State& state) {
  const AreaRecord area = Area();
  for (auto _ : state) benchmark::DoNotOptimize(SquishRebuildIndex(area));
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_RebuildIndex)->Unit(benchmark::kMillisecond);

// The message is prepared once. Each iteration saves it again, so the base grows by one message
// per iteration, and the base SquishCurrent holds is closed after the runs.
void BM_SaveOne(benchmark::State& state) {
  const AreaRecord area = Area();
  ConfigSetDefaults(Config().record);
  MsgsClear();
  Msg().toName = "Sysop";
  Msg().date = "05 Mar 24  13:45:06";
  for (int i = 0; i < 20; ++i) MsgsAddText(kBodyLine, "a line of a netmail stored by the import " + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(SquishSaveMessage(area));
  SquishCurrent().Close();
}
BENCHMARK(BM_SaveOne)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Calling Dir here builds the base even when no benchmark ran, and then removes it.
  std::filesystem::remove_all(Dir());
  return 0;
}
