// LINK of Squish and JAM bases of 25,000 and 100,000 generated messages (about 45 and 180 MB:
// threads with "Re:" subjects, MSGID/REPLY kludges, SEEN-BY and PATH lines, a body over 12 KB
// now and then). The oldest quarter of each generated run is left out, as a purge would have
// removed it, so many replies have no parent in the base. Beside each: one read of all the
// base's files, as `cat` does, with a warm page cache. "Fresh" links a base whose links are
// all 0; "Again" links a linked base, which changes nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/jam_fixture.h"
#include "fixtures/squish_fixture.h"
#include "msgbase/jam_layout.h"
#include "msgbase/squish_layout.h"
#include "core/log.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"
#include "util/jam_link.h"
#include "util/squish_link.h"

namespace {

using namespace korv;

struct Base {
  std::string path;                  // without extension
  std::vector<std::string> files;    // its files
  std::vector<uint64_t> linkFields;  // offsets of the link bytes (8 for Squish, 12 for JAM)
  uint32_t linkBytes = 0;
};

// The bases live in a directory of their own, removed at the end.
struct TempDir {
  std::string path = (std::filesystem::temp_directory_path() / ("korvlink." + std::to_string(getpid()))).string() + "/";
  TempDir() {
    std::filesystem::create_directories(path);
    LogSetFileName(path + "KORVANE.LOG");
    ScreenUseBackend(HeadlessBackendOpen());
    ScreenOpen("Korvane Util", "bench");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& Dir() {
  static const TempDir dir;
  return dir.path;
}

std::vector<fixture::FixtureMessage> Messages(uint32_t n) {
  fixture::MsgDirOptions options;
  options.messages = n + n / 3;
  options.seed = 14;
  options.longBodyEvery = 100;
  std::vector<fixture::FixtureMessage> all = fixture::MakeMessages(options);
  return std::vector<fixture::FixtureMessage>(all.end() - n, all.end());
}

const Base& SquishBase(uint32_t n) {
  static std::map<uint32_t, Base> bases;
  auto [it, fresh] = bases.try_emplace(n);
  if (fresh) {
    Base& b = it->second;
    b.path = Dir() + "SQ" + std::to_string(n);
    b.files = {b.path + ".SQD", b.path + ".SQI"};
    for (uint32_t frame : fixture::WriteSquishBase(b.path, Messages(n)))
      b.linkFields.push_back(uint64_t{frame} + sqframe::kSize + sqmsg::ReplyTo);
    b.linkBytes = 8;
  }
  return it->second;
}

const Base& JamBase(uint32_t n) {
  static std::map<uint32_t, Base> bases;
  auto [it, fresh] = bases.try_emplace(n);
  if (fresh) {
    Base& b = it->second;
    b.path = Dir() + "JAM" + std::to_string(n);
    b.files = {b.path + ".JHR", b.path + ".JDT", b.path + ".JDX", b.path + ".JLR"};
    for (uint32_t header : fixture::WriteJamBase(b.path, Messages(n)))
      b.linkFields.push_back(uint64_t{header} + jamhdr::ReplyTo);
    b.linkBytes = 12;
  }
  return it->second;
}

uint64_t Cat(const Base& b) {
  static std::vector<char> buffer(1 << 20);
  uint64_t total = 0;
  for (const std::string& f : b.files) {
    int fd = open(f.c_str(), O_RDONLY);
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) total += uint64_t(got);
    close(fd);
  }
  return total;
}

// Sets every link of the base to 0 (its first file holds the headers).
void Unlink(const Base& b) {
  int fd = open(b.files[0].c_str(), O_RDWR);
  const std::vector<char> zeros(b.linkBytes);
  for (uint64_t at : b.linkFields) (void)!pwrite(fd, zeros.data(), zeros.size(), off_t(at));
  close(fd);
}

void Link(const Base& b, bool (*op)(const AreaRecord&, util::Progress&)) {
  AreaRecord a;
  a.SetText(area::FidoName, "BENCH");
  a.SetText(area::FidoPath, b.path);
  util::Progress progress(" Link ");
  op(a, progress);
}

void Measure(benchmark::State& state, const Base& b, bool (*op)(const AreaRecord&, util::Progress&), bool fresh) {
  Cat(b);
  Link(b, op);
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      Unlink(b);
      state.ResumeTiming();
    }
    Link(b, op);
  }
  state.counters["messages"] = double(state.range(0));
  state.counters["MB"] = double(Cat(b)) / 1e6;
}

void BM_CatSquish(benchmark::State& state) {
  const Base& b = SquishBase(uint32_t(state.range(0)));
  Cat(b);
  for (auto _ : state) benchmark::DoNotOptimize(Cat(b));
  state.counters["MB"] = double(Cat(b)) / 1e6;
}
void BM_LinkSquishFresh(benchmark::State& state) {
  Measure(state, SquishBase(uint32_t(state.range(0))), util::SquishLink, true);
}
void BM_LinkSquishAgain(benchmark::State& state) {
  Measure(state, SquishBase(uint32_t(state.range(0))), util::SquishLink, false);
}
void BM_CatJam(benchmark::State& state) {
  const Base& b = JamBase(uint32_t(state.range(0)));
  Cat(b);
  for (auto _ : state) benchmark::DoNotOptimize(Cat(b));
  state.counters["MB"] = double(Cat(b)) / 1e6;
}
void BM_LinkJamFresh(benchmark::State& state) { Measure(state, JamBase(uint32_t(state.range(0))), util::JamLink, true); }
void BM_LinkJamAgain(benchmark::State& state) { Measure(state, JamBase(uint32_t(state.range(0))), util::JamLink, false); }

#define SIZES ->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)
BENCHMARK(BM_CatSquish) SIZES;
BENCHMARK(BM_LinkSquishFresh) SIZES;
BENCHMARK(BM_LinkSquishAgain) SIZES;
BENCHMARK(BM_CatJam) SIZES;
BENCHMARK(BM_LinkJamFresh) SIZES;
BENCHMARK(BM_LinkJamAgain) SIZES;

}  // namespace

BENCHMARK_MAIN();
