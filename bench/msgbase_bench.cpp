// A *.MSG directory of 20,000 generated messages (threads, kludges, SEEN-BY/PATH, every eighth
// body over 12 KB): scanning it, reading every header, and reading every message whole into
// the current message.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/msgdir_fixture.h"
#include "msgbase/msgread.h"
#include "msgbase/msgscan.h"
#include "runtime/msgtext.h"

namespace {

using namespace korv;

// Also reported as BM_Scan's files counter.
constexpr uint32_t kMessages = 20000;

// Written once per process.
const std::string& Directory() {
  // Written once, on the first call. Messages spread over a year; the other options keep their
  // defaults (seed 1, echomail, every eighth body long).
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("korvmsg." + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(d);
    fixture::MsgDirOptions options;
    options.messages = kMessages;
    options.days = 365;
    fixture::WriteMsgDirectory(d, options);
    return d;
  }();
  return dir;
}

// Each call rescans and returns a new vector, so BM_Scan times building the vector too.
std::vector<MsgFile> Scanned() {
  std::vector<MsgFile> files;
  MsgScan(Directory(), files);
  return files;
}

void BM_Scan(benchmark::State& state) {
  // Called before the loop so writing the directory stays out of the timing.
  Directory();
  for (auto _ : state) benchmark::DoNotOptimize(Scanned());
  state.counters["files"] = kMessages;
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_ReadHeaders(benchmark::State& state) {
  // The scan happens outside the timing, and one header object is reused for every read.
  std::vector<MsgFile> files = Scanned();
  MsgHeader h;
  for (auto _ : state)
    for (const MsgFile& f : files) benchmark::DoNotOptimize(MsgReadHeader(Directory(), f.name, h));
  state.counters["files"] = double(files.size());
}
BENCHMARK(BM_ReadHeaders)->Unit(benchmark::kMillisecond);

void BM_ReadMessages(benchmark::State& state) {
  std::vector<MsgFile> files = Scanned();
  uint64_t bytes = 0;
  // Sums the scanned file sizes so SetBytesProcessed can report a read rate.
  for (const MsgFile& f : files) bytes += f.size;
  MsgHeader h;
  for (auto _ : state) {
    for (const MsgFile& f : files) {
      // A new buffer for each message, so its setup is part of the time.
      FileBuffer fb;
      benchmark::DoNotOptimize(MsgReadMessage(fb, Directory() + f.name, h));
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  state.counters["files"] = double(files.size());
}
BENCHMARK(BM_ReadMessages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(Directory());
  return 0;
}
