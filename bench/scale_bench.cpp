// The maintenance commands on large bases: LINK (fresh and again), PURGE to half, INDEX and
// RENUMJAM of Squish and JAM bases of 100,000 and 1,000,000 messages, and LINK, PURGE and RENUM
// of *.MSG directories of 6,500 and 65,000 files (a directory numbers at most 65,535 messages).
// Each line: the command's time, its peak resident memory (of a process of its own), and one
// read of the base's files beside it with a warm page cache, both in the process (1 MB reads)
// and as `cat` does it; then the growth from the small size to the large one. "fresh" links a
// base whose links are all unset, "again" the same base once more (nothing changes). "write half
// anew" is no command: a plain write of a new file half the base's size, the machine's own cost of
// the new pages a purge fills. "PURGE to half" purges by age, "PURGE to 65,535" by count alone
// (the largest limit an area holds). A purge's floor is what deciding and writing cannot avoid:
// one read of the files that hold the headers and the index (Squish keeps its headers among the
// texts, so all of its files) and a plain write of as many bytes as the purged base has.
//
// The generated bases are kept in a cache directory and reused: $KORV_BENCH_CACHE, else
// ~/.cache/korvane-bench. The 1,000,000-message bases take about 3.7 GB there, the rest about
// 0.6 GB; each command runs on a copy in the same directory, which needs up to 3 GB more.
//
// scale_bench [--sizes 100000,1000000] [--formats squish,jam,msg]
//             [--ops LINK,PURGE,PURGELIMIT,INDEX,RENUMJAM,RENUM,WRITE]
//             [--repeat N]   (each command N times on a fresh copy, the fastest kept)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_system.h"
#include "core/log.h"
#include "fixtures/jam_fixture.h"
#include "fixtures/squish_fixture.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"
#include "util/driver.h"

namespace {

namespace fs = std::filesystem;
using namespace korv;

constexpr uint32_t kDays = 180;          // the messages' dates spread over this many days
// *.MSG directories hold 65 messages for every 1,000 of a base: 65,000 beside a million, near
// the most a directory numbers.
uint32_t MsgFiles(uint32_t size) { return uint32_t(uint64_t{size} * 65 / 1000); }

struct Format {
  const char* name;
  uint8_t type;  // of the area: 1 *.MSG, 2 Squish, 3 JAM
};
const Format kSquish{"squish", 2}, kJam{"jam", 3}, kMsg{"msg", 1};

std::string CacheDirectory() {
  if (const char* d = std::getenv("KORV_BENCH_CACHE"); d && *d) return std::string(d) + "/";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/korvane-bench/";
}

uint32_t Messages(const Format& f, uint32_t size) {
  return f.type == 1 ? MsgFiles(size) : size;
}

// What a child process used: its peak resident memory and its processor time (user and system;
// the time waited for the disk is not in it).
struct ChildUse {
  double peakMb = 0, cpuMs = 0;
};

// Runs fn in a process of its own: the generators' memory never counts as a command's, and each
// command's peak resident memory is its own. fn's result (a time in ms) comes back through a
// pipe.
ChildUse InChild(const std::function<double()>& fn, double& result) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    const double r = fn();
    (void)!write(pipeFd[1], &r, sizeof r);
    _exit(0);
  }
  close(pipeFd[1]);
  result = 0;
  (void)!read(pipeFd[0], &result, sizeof result);
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "scale_bench: a child process failed\n");
    std::exit(1);
  }
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
  return {double(usage.ru_maxrss) / 1024.0, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The generated base of a format and size in the cache, made when missing. Its first message is
// dated kDays before the day it was made; the stamp file holds that time and marks it whole.
struct CachedBase {
  std::string path;  // the base (without extension), or the *.MSG directory
  int64_t start = 0;
};

CachedBase Cached(const Format& f, uint32_t size) {
  const uint32_t n = Messages(f, size);
  CachedBase c;
  const std::string dir = CacheDirectory() + f.name + "-" + std::to_string(n) + "/";
  c.path = f.type == 1 ? dir + "msgs/" : dir + "base";
  if (std::ifstream stamp(dir + "complete"); stamp >> c.start) return c;
  fs::remove_all(dir);
  fs::create_directories(dir);
  c.start = int64_t(std::time(nullptr)) - int64_t(kDays) * 86400;
  std::printf("generating %u %s messages into %s ...\n", n, f.name, dir.c_str());
  double ignored;
  const auto began = std::chrono::steady_clock::now();
  InChild(
      [&] {
        fixture::MsgDirOptions o;
        o.messages = n + n / 3;
        o.seed = 31;
        o.start = c.start;
        o.days = kDays;
        o.longBodyEvery = 100;
        if (f.type == 1) {
          o.messages = n;
          o.longBodyEvery = 12;
          fs::create_directories(c.path);
          fixture::WriteMsgDirectory(c.path, o);
          return 0.0;
        }
        // The oldest quarter is left out, as a purge would have removed it: many replies have no
        // parent in the base.
        std::vector<fixture::FixtureMessage> all = fixture::MakeMessages(o);
        all.erase(all.begin(), all.end() - n);
        if (f.type == 2) fixture::WriteSquishBase(c.path, all);
        else fixture::WriteJamBase(c.path, all, {1000, 50, 0});
        return 0.0;
      },
      ignored);
  std::ofstream(dir + "complete") << c.start << "\n";
  std::printf("generated in %.1f s\n", Ms(began) / 1000);
  return c;
}

std::vector<std::string> Files(const Format& f, const std::string& path) {
  std::vector<std::string> files;
  if (f.type == 1) {
    for (const auto& e : fs::directory_iterator(path)) files.push_back(e.path().string());
    return files;
  }
  const std::vector<std::string> exts =
      f.type == 2 ? std::vector<std::string>{".SQD", ".SQI"} : std::vector<std::string>{".JHR", ".JDT", ".JDX", ".JLR"};
  for (const std::string& e : exts) files.push_back(path + e);
  return files;
}

struct Figures {
  double ms = 0, cpuMs = 0, peakMb = 0, readMs = 0, catMs = 0, floorMs = 0;
};

// The files a purge must read to decide: those holding the headers and the index.
std::vector<std::string> DecidingFiles(const Format& f, const std::string& path) {
  if (f.type == 3) return {path + ".JHR", path + ".JDX"};
  return Files(f, path);
}

// A plain write of bytes in 1 MB pieces, the way a purge writes, into a file removed after.
double WriteMs(const std::string& file, uintmax_t bytes) {
  const std::vector<char> piece(1 << 20, 'x');
  const auto began = std::chrono::steady_clock::now();
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (uintmax_t done = 0; done < bytes; done += piece.size())
    if (write(fd, piece.data(), size_t(std::min<uintmax_t>(piece.size(), bytes - done))) < 0) std::abort();
  close(fd);
  const double ms = Ms(began);
  fs::remove(file);
  return ms;
}

// The work copy of a cached base in a system of its own with one area; the area's age keeps
// the newer half of the messages.
class Work {
 public:
  Work(const Format& f, const CachedBase& cached) : f_(f), cached_(cached) {}
  ~Work() { fs::remove_all(dir_); }

  // limit: purge by count alone to this many messages; 0 purges the older half by age.
  void Fresh(uint16_t limit = 0) {
    bench::MakeBenchSystem(dir_);
    LogSetFileName(dir_ + "KORVANE.LOG");
    path_ = f_.type == 1 ? dir_ + "msgs/" : dir_ + "base";
    if (f_.type == 1) fs::copy(cached_.path, path_, fs::copy_options::recursive);
    else
      for (const std::string& from : Files(f_, cached_.path))
        fs::copy_file(from, path_ + from.substr(cached_.path.size()));
    // The copy reaches the disk first: a base is seldom linked or purged while it is still
    // being written out, and a write into a page under writeback waits for it.
    for (const std::string& f : Files(f_, path_)) {
      const int fd = open(f.c_str(), O_RDONLY);
      fsync(fd);
      close(fd);
    }
    const int64_t days = (int64_t(std::time(nullptr)) - cached_.start) / 86400;
    AreaRecord a = bench::BenchArea("SCALE", f_.type, path_, limit);
    if (limit == 0) a.SetWord(area::FidoAge, uint16_t(days - kDays / 2));
    AreaAppend(a);
  }

  // The machine's side of a rewrite: a new file as large as half the base, written beside it
  // in 1 MB pieces the way a purge writes. Where the host gives freed memory back, pages never
  // used before cost more per byte the more of them a command needs; this shows how much.
  Figures WriteHalf() {
    uintmax_t bytes = 0;
    for (const std::string& f : Files(f_, path_)) bytes += fs::file_size(f);
    Figures r;
    const ChildUse use = InChild([&] { return WriteMs(dir_ + "half.new", bytes / 2); }, r.ms);
    r.peakMb = use.peakMb;
    r.cpuMs = use.cpuMs;
    return r;
  }

  Figures Run(void (*op)(uint32_t), bool purge) {
    Figures r;
    r.readMs = bench::ReadMs(Files(f_, path_));
    const double decideMs = purge ? bench::ReadMs(DecidingFiles(f_, path_)) : 0;
    // A directory of *.MSG files is too many names for one command line.
    r.catMs = f_.type == 1 ? 0 : bench::CatMs(Files(f_, path_));
    const ChildUse use = InChild(
        [&] {
          const auto began = std::chrono::steady_clock::now();
          op(0x03FFFFFF);
          return Ms(began);
        },
        r.ms);
    r.peakMb = use.peakMb;
    r.cpuMs = use.cpuMs;
    if (purge) r.floorMs = decideMs + Floor();
    return r;
  }

 private:
  // The write of as many bytes as the purged base has, the fastest of three.
  double Floor() {
    uintmax_t bytes = 0;
    for (const std::string& f : Files(f_, path_))
      if (fs::exists(f)) bytes += fs::file_size(f);
    return bench::FastestMs([&] { WriteMs(dir_ + "floor.new", bytes); });
  }

  const Format& f_;
  const CachedBase& cached_;
  std::string dir_ = CacheDirectory() + "work/";
  std::string path_;
};

struct Op {
  const char* name;   // for --ops
  const char* label;  // in the table
  void (*run)(uint32_t);
  bool twice = false;   // the second run is the one measured (LINK again)
  bool purge = false;   // printed with its floor
  uint16_t limit = 0;   // of the area: purge by count alone
};

std::vector<std::string> g_ops;  // the commands to run; all when empty
int g_repeat = 1;                 // runs of each command, the fastest kept

void Keep(std::map<std::string, Figures>& out, const std::string& key, const Figures& r) {
  auto [it, first] = out.try_emplace(key, r);
  if (!first && r.ms < it->second.ms) it->second = r;
}

void Measure(const Format& f, uint32_t size, const std::vector<Op>& ops, std::map<std::string, Figures>& out) {
  const CachedBase cached = Cached(f, size);
  Work work(f, cached);
  for (const Op& op : ops) {
    if (!g_ops.empty() && std::find(g_ops.begin(), g_ops.end(), op.name) == g_ops.end()) continue;
    const std::string key = std::string(f.name) + " " + op.label;
    for (int run = 0; run < g_repeat; ++run) {
      work.Fresh(op.limit);
      Keep(out, key + (op.twice ? " fresh" : ""), work.Run(op.run, op.purge));
      if (op.twice) Keep(out, key + " again", work.Run(op.run, false));
    }
  }
  if (f.type == 1 || (!g_ops.empty() && std::find(g_ops.begin(), g_ops.end(), "WRITE") == g_ops.end())) return;
  for (int run = 0; run < g_repeat; ++run) {
    work.Fresh();
    Keep(out, std::string(f.name) + " write half anew", work.WriteHalf());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint32_t> sizes{100000, 1000000};
  std::vector<std::string> formats{"squish", "jam", "msg"};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::vector<std::string> items;
    std::stringstream list(argv[i + 1]);
    for (std::string item; std::getline(list, item, ',');) items.push_back(item);
    if (std::strcmp(argv[i], "--sizes") == 0) {
      sizes.clear();
      for (const std::string& s : items) sizes.push_back(uint32_t(std::stoul(s)));
    } else if (std::strcmp(argv[i], "--formats") == 0) {
      formats = items;
    } else if (std::strcmp(argv[i], "--ops") == 0) {
      g_ops = items;
    } else if (std::strcmp(argv[i], "--repeat") == 0) {
      g_repeat = std::max(1, std::stoi(items.at(0)));
    }
  }
  std::printf("cache: %s (the 1,000,000-message bases need about 3.7 GB, a work copy up to 3 GB more)\n",
              CacheDirectory().c_str());
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Korvane Util", "bench");
  const std::vector<Op> baseOps{{"LINK", "LINK", util::UtilLinkAll, true},
                                {"PURGE", "PURGE to half", util::UtilPurgeAll, false, true},
                                {"PURGELIMIT", "PURGE to 65,535", util::UtilPurgeAll, false, true, 65535},
                                {"INDEX", "INDEX", util::UtilIndexAll}};
  std::map<uint32_t, std::map<std::string, Figures>> results;
  for (uint32_t size : sizes)
    for (const std::string& name : formats) {
      if (name == "squish") Measure(kSquish, size, baseOps, results[size]);
      if (name == "jam") {
        std::vector<Op> ops = baseOps;
        ops.push_back({"RENUMJAM", "RENUMJAM", util::UtilRenumberJamAll});
        Measure(kJam, size, ops, results[size]);
      }
      if (name == "msg")
        Measure(kMsg, size,
                {{"LINK", "LINK", util::UtilLinkAll, true}, {"PURGE", "PURGE to half", util::UtilPurgeAll},
                 {"RENUM", "RENUM", util::UtilRenumberMsgAll}},
                results[size]);
    }
  for (const auto& [size, table] : results) {
    std::printf("\n%u messages (*.MSG: %u files)\n", size, MsgFiles(size));
    std::printf("%-22s %9s %9s %9s %7s %9s %7s %8s %9s %7s\n", "command", "time ms", "cpu ms", "read ms", "x read",
                "cat ms", "x cat", "peak MB", "floor ms", "x floor");
    for (const auto& [name, r] : table) {
      std::printf("%-22s %9.1f %9.1f %9.1f %7.2f %9.1f %7.2f %8.1f", name.c_str(), r.ms, r.cpuMs, r.readMs,
                  r.ms / r.readMs, r.catMs, r.catMs > 0 ? r.ms / r.catMs : 0.0, r.peakMb);
      if (r.floorMs > 0) std::printf(" %9.1f %7.2f", r.floorMs, r.ms / r.floorMs);
      std::printf("\n");
    }
  }
  if (results.size() >= 2) {
    const auto& small = results.begin()->second;
    const auto& large = results.rbegin()->second;
    std::printf("\ngrowth from %u to %u messages (ratios of time, processor time, memory)\n",
                results.begin()->first, results.rbegin()->first);
    for (const auto& [name, r] : large)
      if (auto s = small.find(name); s != small.end())
        std::printf("%-22s %9.2f %9.2f %9.2f\n", name.c_str(), r.ms / s->second.ms, r.cpuMs / s->second.cpuMs,
                    r.peakMb / s->second.peakMb);
  }
  ScreenClose();
  DbCloseAll();
  return 0;
}
