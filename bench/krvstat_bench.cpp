// The statistics processor on a generated statistics file of 2,000,000 lines (500 systems,
// 10,000 areas): all eight reports, with and without the HTML page and the JSON figures, beside
// one plain read of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "stat/krvstat.h"

namespace {

// The generator takes system and area names modulo these, which bounds the number of distinct
// names.
constexpr int kLines = 2000000;
constexpr int kSystems = 500;
constexpr int kAreas = 10000;

const std::string& Directory() {
  // The static lambda writes the file once per process, on the first call. A per-process temp
  // directory keeps concurrent runs apart.
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("korvstat." + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    std::ofstream out(d / "KORVANE.STA", std::ios::binary);
    uint32_t seed = 12345;
    // The comma operator stores the new seed, then yields (seed >> 8) % 100000. Since C++17 the <<
    // chain evaluates left to right, so the file is the same on every run.
    auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 8) % 100000; };
    for (int i = 0; i < kLines; ++i) {
      // A report header comes before every 1000th line, adding 2000 lines to the 2,000,000.
      if (i % 1000 == 0) out << "Statistics report of toss on Mon 02 Jan 2023 10:00:00\r\n";
      // The four record kinds take turns, a quarter each.
      switch (i % 4) {
        case 0: out << "u " << next() << " " << next() << " 0 0 " << next() << " 0 0 0 sys" << next() % kSystems << " x\r\n"; break;
        case 1: out << "v " << next() % 50 << " " << next() % 50 << " 0 0 0 0 0 0 sys" << next() % kSystems << " \r\n"; break;
        case 2: out << "a " << next() << " FIDO.AREA." << next() % kAreas << "\r\n"; break;
        default: out << "b " << next() % 9 << " " << next() << " FIDO.AREA." << next() % kAreas << " fido.area." << i % 7 << "\r\n";
      }
    }
    // Ends in "/" so callers append file names directly.
    return d.string() + "/";
  }();
  return dir;
}

// A baseline: line reading alone, without any processing.
void BM_ReadFileOnce(benchmark::State& state) {
  const std::string file = Directory() + "KORVANE.STA";
  for (auto _ : state) {
    korv::TextFileReader in;
    in.Open(file);
    std::string line;
    size_t n = 0;
    while (in.ReadLine(line)) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadFileOnce)->Unit(benchmark::kMillisecond);

// krvstat with its messages sent to /dev/null; its exit code.
int RunQuiet(const std::vector<std::string>& args) {
  // krvstat is given relative names, so the working directory must be the generated one.
  std::filesystem::current_path(Directory());
  // Standard output is saved with dup, pointed at /dev/null, then restored. Only file descriptor 1
  // is redirected.
  int quiet = open("/dev/null", O_WRONLY), saved = dup(1);
  dup2(quiet, 1);
  int rc = korv::stat::KrvStat(args);
  dup2(saved, 1);
  close(quiet);
  close(saved);
  return rc;
}

void Run(benchmark::State& state, const std::vector<std::string>& args) {
  // A failure marks the benchmark as errored; the loop still runs to its end.
  for (auto _ : state)
    if (RunQuiet(args) != 0) state.SkipWithError("krvstat failed");
}

// The file name, then report numbers 1 to 8.
const std::vector<std::string> kAllEight = {"KORVANE.STA", "1", "2", "3", "4", "5", "6", "7", "8"};

// args is taken by value, so kAllEight itself stays unchanged.
std::vector<std::string> With(std::vector<std::string> args, std::initializer_list<const char*> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void BM_AllEightReports(benchmark::State& state) { Run(state, kAllEight); }
BENCHMARK(BM_AllEightReports)->Unit(benchmark::kMillisecond);

// The HTML page and the JSON figures beside the eight reports: compare with the line above.
void BM_AllEightReportsPageAndJson(benchmark::State& state) {
  Run(state, With(kAllEight, {"-H", "stats.html", "-J", "stats.json"}));
}
BENCHMARK(BM_AllEightReportsPageAndJson)->Unit(benchmark::kMillisecond);

void BM_AllEightReportsByAmount(benchmark::State& state) { Run(state, {"KORVANE.STA", "-A", "4", "8"}); }
BENCHMARK(BM_AllEightReportsByAmount)->Unit(benchmark::kMillisecond);

void BM_ByAmountPageAndJson(benchmark::State& state) {
  Run(state, {"KORVANE.STA", "-A", "4", "8", "-H", "stats.html", "-J", "stats.json"});
}
BENCHMARK(BM_ByAmountPageAndJson)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // RunQuiet left the process inside the directory, so it moves out before removing it.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(Directory());
  return 0;
}
