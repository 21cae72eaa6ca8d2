// The configuration and the five databases from the input, opened, then packed: a damaged
// database must be refused or repaired, never crash, hang or lose the files it cannot read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "fuzz/fuzz_system.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/database_files.h"
#include "util/pack.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& system = fuzz::System();
  static const std::string dir = system + "db/";
  static const bool made = mkdir(dir.c_str(), 0777) == 0;
  (void)made;
  const auto parts = fuzz::Split(data, size, kDatabaseFiles.size() + 1);
  for (size_t i = 0; i < kDatabaseFiles.size(); ++i) fuzz::WriteFile(dir + kDatabaseFiles[i].name, parts[i]);
  fuzz::WriteFile(dir + kConfigFile, parts.back());
  for (const char* f : {"PACK.$$S", "AREABASE.OLD", "USERBASE.OLD", "SUBSCRIP.OLD", "LISTSERV.OLD"})
    std::remove((dir + f).c_str());
  const Configuration saved = Config();
  fuzz::Survives([&] {
    Config().fileName = dir + kConfigFile;
    ConfigLoad(ConfigUser::Reader);
    Config() = saved;
    Config().systemPath = dir;
    if (DbOpenAll(DbUser::Utility, dir)) PackDatabases(false);
  });
  Config() = saved;
  DbCloseAll();
  if (!DbOpenAll(DbUser::Utility, system)) return 0;  // back to the system's own databases
  return 0;
}
