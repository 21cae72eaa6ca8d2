// AREAS.BBS of 20,000 areas, each with three links: the import into an empty area base, and
// the export of the same base as AREAS.BBS and as a Squish-style configuration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_system.h"
#include "confedit/area_export.h"
#include "confedit/area_import.h"
#include "tdb/ftnaka.h"

namespace {

using namespace korv;
using namespace korv::confedit;

constexpr uint32_t kAreas = 20000;
// The links are 30 users with addresses 2:280/1 through 2:280/30.
constexpr int kLinks = 30;

// Discards every line, message and status and never cancels, so the timed import produces no
// output.
struct NullView : ImportView {
  void Line(std::string_view, bool) override {}
  void Message(std::string_view) override {}
  void Status(std::string_view) override {}
  bool Cancelled() override { return false; }
};

std::string LinkAddress(int i) { return "2:280/" + std::to_string(i + 1); }

// The input file, and a system with the links but no areas.
std::string MakeInput(const std::string& dir) {
  std::string text = "origin ! sysop\r\n";
  for (uint32_t i = 1; i <= kAreas; ++i) {
    text += "%/bases/area" + std::to_string(i) + " FIDO.AREA." + std::to_string(i);
    // For area 1 the link numbers are 1, 8 and 15, giving 2:280/2, 2:280/9 and 2:280/16. The steps
    // of 7 and 14 stay below 30, so an area's three links always differ.
    for (int k = 0; k < 3; ++k) text += " " + LinkAddress(int((i + uint32_t(k) * 7) % kLinks));
    text += "\r\n";
  }
  const std::string file = dir + "INPUT.BBS";
  FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return file;
}

void FreshSystem(const std::string& dir) {
  bench::MakeBenchSystem(dir);
  // The system's own AKA 1 is 2:280/100, outside the range of the link addresses.
  PutAddress(Config().record.Span(), cfg::FidoAka(1), FtnStrToAddr("2:280/100"));
  for (int i = 0; i < kLinks; ++i) {
    UserRecord u = NewUserRecord(kFidoUser, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(LinkAddress(i)));
    UserAppend(u);
  }
}

void BM_ImportAreasBbs(benchmark::State& state) {
  const std::string dir = bench::BenchDirectory("korvareaimport");
  std::string input;
  for (auto _ : state) {
    state.PauseTiming();
    FreshSystem(dir);
    // MakeBenchSystem removes the whole directory, INPUT.BBS included, so the existence test
    // rewrites the file, untimed, on each iteration.
    if (input.empty() || !std::filesystem::exists(input)) input = MakeInput(dir);
    state.ResumeTiming();
    NullView view;
    ImportAreasBbs(input, 1, view);
  }
  // Read after the last iteration, these counts show one import into an empty base.
  state.counters["areas"] = double(AreaCount());
  state.counters["subscriptions"] = double(SubscrCount());
  DbCloseAll();
  std::filesystem::remove_all(dir);
}
// Each iteration rebuilds the system, so the run is held to three iterations.
BENCHMARK(BM_ImportAreasBbs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export(benchmark::State& state) {
  const std::string dir = bench::BenchDirectory("korvareaexport");
  FreshSystem(dir);
  NullView view;
  ImportAreasBbs(MakeInput(dir), 1, view);
  // Argument 0 selects AREAS.BBS and argument 1 the Squish-style format.
  const ExportFormat format = state.range(0) ? ExportFormat::Squish : ExportFormat::AreasBbs;
  // The base is built once, untimed, above; each iteration only rewrites OUT.TXT from it.
  for (auto _ : state) benchmark::DoNotOptimize(WriteExport(format, dir + "OUT.TXT"));
  state.counters["areas"] = double(AreaCount());
  state.counters["bytes"] = double(std::filesystem::file_size(dir + "OUT.TXT"));
  state.SetLabel(format == ExportFormat::Squish ? "Squish-style" : "AREAS.BBS");
  DbCloseAll();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
