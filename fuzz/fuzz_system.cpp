/*
 * Builds one scratch system per process, in a tmpfs or /tmp, holding the default configuration,
 * empty databases and three areas, and gives the fuzz targets helpers to write inputs to files,
 * cut them into pieces and run code whose fatal exits are caught. MakeSystem runs on the first
 * call of System, which SubDirectory also calls, so every target gets the system before its own
 * files. The screen shutdown hook throws FatalReached, which only Survives catches, closing the
 * log and returning false. The time override pins the clock to kNow for the code linked in.
 */
#include "fuzz/fuzz_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/failure.h"
#include "core/log.h"
#include "platform/faults.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/database_files.h"
#include "tdb/database_records.h"
#include "tdb/recfile.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"

namespace korv::fuzz {

namespace {

// Carries no data: thrown by the shutdown hook set in MakeSystem and caught only in Survives, so a
// fatal exit unwinds to the target instead of ending the process.
struct FatalReached {};

// Replaces each database file with an empty one of its header and record size; returns false at
// the first file that cannot be made, leaving the earlier ones made.
bool CreateDatabases(const std::string& dir) {
  for (const DatabaseFile& db : kDatabaseFiles) {
    RecSlotResult r = RecCreate(dir + db.name, db.header, CreateMode::Replace);
    if (r.result != kRecOk) return false;
    RecSetSize(r.slot, db.recordSize);
    RecClose(r.slot);
  }
  return true;
}

// The path is joined to dir, so the area is absolute and does not depend on the current directory.
// An age of 30 lets a purge find the seeds' older messages; the databases must be open before the
// append.
void AddArea(const std::string& dir, const char* tag, uint8_t type, const std::string& path, uint32_t groups) {
  AreaRecord a = NewAreaRecord(Config().record);
  a.SetText(area::FidoName, tag);
  a.SetByte(area::FidoBaseType, type);
  a.SetText(area::FidoPath, dir + path);
  a.SetDword(area::Groups, groups);
  a.SetWord(area::FidoAge, 30);
  a.SetWord(area::FidoLimit, 50);
  AreaAppend(a);
}

// Every input creates, renames and removes files: on a disk that costs more than the code under
// test, so the system lives in memory when the host has a tmpfs for it.
std::string TempRoot() {
  struct stat st {};
  // Only when /dev/shm is a directory this process may write into and enter; otherwise /tmp.
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return "/tmp";
}

std::string g_made;  // removed at exit, so that long campaigns leave no directories behind

std::string MakeSystem() {
  // UTC before anything reads local time: with time() pinned to kNow, the dates the code derives
  // come out the same on every host.
  setenv("TZ", "UTC", 1);
  tzset();
  std::string tmpl = TempRoot() + "/korvfuzz.XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so tmpl names the made directory afterwards.
  if (!mkdtemp(tmpl.data())) std::abort();
  const std::string dir = tmpl + "/";
  g_made = tmpl;
  // The directory is the current one after the chdir below, so the handler leaves it before
  // removing the tree; if chdir fails the tree stays, and removal errors are ignored through ec.
  std::atexit([] {
    std::error_code ec;
    if (chdir("/") == 0) std::filesystem::remove_all(g_made, ec);
  });
  // msg/ and bases/ hold the three areas' files, netmail/ the configured netmail path.
  for (const char* sub : {"msg", "bases", "netmail"}) mkdir((dir + sub).c_str(), 0777);
  // From here relative paths of the code under test resolve inside the system.
  if (chdir(dir.c_str()) != 0 || !CreateDatabases(dir)) std::abort();
  Configuration& c = Config();
  c.fileName = dir + kConfigFile;
  ConfigSetDefaults(c.record);
  c.record.SetText(cfg::SystemPath, dir);
  c.record.SetText(cfg::NetmailPath, dir + "netmail/");
  c.record.SetByte(cfg::NetmailType, 2);
  c.systemPath = dir;
  // Nobody reads the log of millions of inputs, and a file would only grow: the lines are
  // still made, then thrown away.
  LogSetFileName("/dev/null");
  // Opened before AddArea, which appends to the open area database.
  if (!DbOpenAll(DbUser::Utility, dir)) std::abort();
  AddArea(dir, "MSG.AREA", 1, "msg/", kMsgGroup);
  AddArea(dir, "SQ.AREA", 2, "bases/sq", kSquishGroup);
  AddArea(dir, "JAM.AREA", 3, "bases/jam", kJamGroup);
  // The headless backend draws nothing; the screen is open before the shutdown hook is set.
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Korvane Fuzz", "0");
  // Any fatal exit now throws, so the code under test must run inside Survives.
  SetScreenShutdown([] { throw FatalReached{}; });
  FaultSkipDiskWaits(true);
  return dir;
}

}  // namespace

const std::string& System() {
  // Made on the first call only, once even with several threads; later calls return the same
  // directory.
  static const std::string dir = MakeSystem();
  return dir;
}

std::string SubDirectory(const std::string& name) {
  const std::string dir = System() + name + "/";
  // EEXIST is accepted, so a target may ask for its directory on every input.
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) std::abort();
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // O_TRUNC rewrites in place; writes loop over short counts and any failure aborts rather than
  // run a target on a partial input.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  close(fd);
}

void EmptyDirectory(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) std::abort();
  while (const dirent* e = readdir(d))
    if (e->d_type != DT_DIR) unlinkat(dirfd(d), e->d_name, 0);
  closedir(d);
}

Picked Pick(const uint8_t* data, size_t size) {
  if (size == 0) return {0, {}};
  return {data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

std::vector<std::string_view> Split(std::string_view rest, size_t n) {
  std::vector<std::string_view> parts;
  // Always at least one part, n parts for n of 1 or more. A length of fewer than 4 bytes counts
  // the missing ones as zero. Example, n 3: 02 00 00 00 'a' 'b' 01 00 00 00 'c' 'd' gives "ab",
  // "c", "d".
  for (size_t i = 0; i + 1 < n; ++i) {
    uint32_t length = 0;
    for (size_t k = 0; k < 4 && !rest.empty(); ++k) {
      length |= uint32_t(uint8_t(rest[0])) << (8 * k);
      rest.remove_prefix(1);
    }
    const size_t take = std::min<size_t>(length, rest.size());
    parts.push_back(rest.substr(0, take));
    rest.remove_prefix(take);
  }
  parts.push_back(rest);
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 < parts.size())
      for (int k = 0; k < 4; ++k) out += char(parts[i].size() >> (8 * k));
    out += parts[i];
  }
  return out;
}

void RunPicked(size_t pick, std::span<const Command> commands, uint32_t group) {
  // With 4 commands: pick 2 runs the third, pick 4 and pick 9 (9 % 5 = 4) run all four in a row.
  const size_t picked = pick % (commands.size() + 1);
  if (picked < commands.size()) {
    Survives([&] { commands[picked](group); });
    return;
  }
  // The row stops at the first command that ends fatally; later ones do not run.
  for (Command c : commands)
    if (!Survives([&] { c(group); })) return;
}

bool Survives(void (*fn)(void*), void* context) {
  try {
    fn(context);
    return true;
  } catch (const FatalReached&) {
    LogClose();
    return false;
  }
}

}  // namespace korv::fuzz

// The host's clock, as the code under test reads it (the fuzzer's own timing uses another).
extern "C" time_t time(time_t* out) {
  // Defined with C linkage in the program, this replaces the C library's time for the code linked
  // with it; out may be null.
  if (out) *out = korv::fuzz::kNow;
  return korv::fuzz::kNow;
}
