#include "fuzz/fuzz_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

struct FatalReached {};
constexpr off_t kLogLimit = 1 << 20;

bool CreateDatabases(const std::string& dir) {
  for (const DatabaseFile& db : kDatabaseFiles) {
    RecSlotResult r = RecCreate(dir + db.name, db.header, CreateMode::Replace);
    if (r.result != kRecOk) return false;
    RecSetSize(r.slot, db.recordSize);
    RecClose(r.slot);
  }
  return true;
}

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
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return "/tmp";
}

std::string g_made;  // removed at exit, so that long campaigns leave no directories behind

std::string MakeSystem() {
  std::string tmpl = TempRoot() + "/korvfuzz.XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  const std::string dir = tmpl + "/";
  g_made = tmpl;
  std::atexit([] {
    std::error_code ec;
    if (chdir("/") == 0) std::filesystem::remove_all(g_made, ec);
  });
  mkdir((dir + "msg").c_str(), 0777);
  mkdir((dir + "netmail").c_str(), 0777);
  if (chdir(dir.c_str()) != 0 || !CreateDatabases(dir)) std::abort();
  Configuration& c = Config();
  c.fileName = dir + kConfigFile;
  ConfigSetDefaults(c.record);
  c.record.SetText(cfg::SystemPath, dir);
  c.record.SetText(cfg::NetmailPath, dir + "netmail/");
  c.record.SetByte(cfg::NetmailType, 2);
  c.systemPath = dir;
  LogSetFileName(dir + "KORVANE.LOG");  // System() keeps it short
  if (!DbOpenAll(DbUser::Utility, dir)) std::abort();
  AddArea(dir, "MSG.AREA", 1, "msg/", kMsgGroup);
  AddArea(dir, "SQ.AREA", 2, "sq", kSquishGroup);
  AddArea(dir, "JAM.AREA", 3, "jam", kJamGroup);
  ScreenUseBackend(HeadlessBackendOpen());
  ScreenOpen("Korvane Fuzz", "0");
  SetScreenShutdown([] { throw FatalReached{}; });
  FaultSkipDiskWaits(true);
  return dir;
}

}  // namespace

const std::string& System() {
  static const std::string dir = MakeSystem();
  // The log only grows; millions of inputs would fill the memory the system lives in.
  static const std::string log = dir + "KORVANE.LOG";
  static unsigned calls = 0;
  struct stat st {};
  if (++calls % 64 == 0 && stat(log.c_str(), &st) == 0 && st.st_size > kLogLimit && truncate(log.c_str(), 0) != 0) std::abort();
  return dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string_view> Split(const uint8_t* data, size_t size, size_t n) {
  std::vector<std::string_view> parts;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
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
