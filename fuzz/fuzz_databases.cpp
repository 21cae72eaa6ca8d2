// The configuration and the five databases from the input, opened, then packed or checked
// (the first byte picks): a damaged database must be refused or repaired, never crash, hang or
// lose the files it cannot read.
#include <string>

#include "fuzz/fuzz_system.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/database_files.h"
#include "util/check_report.h"
#include "util/database_check.h"
#include "util/pack.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::SubDirectory("db");
  static const Configuration system = Config();
  const fuzz::Picked in = fuzz::Pick(data, size);
  DbCloseAll();  // the system's databases, or those of the input before
  fuzz::EmptyDirectory(dir);
  const auto parts = fuzz::Split(in.rest, kDatabaseFiles.size() + 1);
  for (size_t i = 0; i < kDatabaseFiles.size(); ++i) fuzz::WriteFile(dir + kDatabaseFiles[i].name, parts[i]);
  fuzz::WriteFile(dir + kConfigFile, parts.back());
  fuzz::Survives([&] {
    Config().fileName = dir + kConfigFile;
    ConfigLoad(ConfigUser::Reader);
    Config() = system;
    Config().systemPath = dir;
    if (!DbOpenAll(DbUser::Utility, dir)) return;
    if (in.pick & 1) {
      util::CheckReset();
      util::DatabaseCheck();
    } else {
      PackDatabases(false);
    }
  });
  Config() = system;
  return 0;
}
