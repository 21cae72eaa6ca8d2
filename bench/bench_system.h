// A system directory for a benchmark: empty databases, opened, and the default configuration.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/recfile.h"

namespace korv::bench {

// A fresh directory under the temporary directory, named for the benchmark and the process.
inline std::string BenchDirectory(const std::string& tag) {
  return (std::filesystem::temp_directory_path() / (tag + "." + std::to_string(getpid()))).string() + "/";
}

// (Re)creates dir with the five empty databases and opens them.
inline void MakeBenchSystem(const std::string& dir) {
  DbCloseAll();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const DatabaseFile& db : kDatabaseFiles) {
    RecSlotResult r = RecCreate(dir + db.name, db.header, CreateMode::Exclusive);
    RecClose(r.slot);
  }
  if (!DbOpenAll(DbUser::Utility, dir)) std::abort();
  ConfigSetDefaults(Config().record);
}

// An area of a base type at path, in group A.
inline AreaRecord BenchArea(const std::string& tag, uint8_t type, const std::string& path, uint16_t limit = 0) {
  AreaRecord a = NewAreaRecord(Config().record);
  a.SetText(area::FidoName, tag);
  a.SetByte(area::FidoBaseType, type);
  a.SetText(area::FidoPath, path);
  a.SetDword(area::Groups, 1);
  a.SetWord(area::FidoAge, 0);
  a.SetWord(area::FidoLimit, limit);
  return a;
}

// Reads a file through and returns its size: the floor any pass over the file costs.
inline uint64_t ReadAll(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  std::string buf(1 << 20, '\0');
  uint64_t total = 0;
  for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) total += uint64_t(n);
  close(fd);
  return total;
}

// The fastest of three runs of fn, in milliseconds: a warm page cache, and the least disturbed.
template <typename Fn>
double FastestMs(Fn&& fn) {
  double fastest = 0;
  for (int pass = 0; pass < 3; ++pass) {
    const auto began = std::chrono::steady_clock::now();
    fn();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (pass == 0 || ms < fastest) fastest = ms;
  }
  return fastest;
}

// One read of the files in the process (1 MB reads).
inline double ReadMs(const std::vector<std::string>& files) {
  return FastestMs([&] {
    for (const std::string& f : files) ReadAll(f);
  });
}

// `cat` of the files to /dev/null, as a sysop would time one read of them.
inline double CatMs(const std::vector<std::string>& files) {
  return FastestMs([&] {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<char*> args{const_cast<char*>("cat")};
      for (const std::string& f : files) args.push_back(const_cast<char*>(f.c_str()));
      args.push_back(nullptr);
      execvp("cat", args.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  });
}

}  // namespace korv::bench
