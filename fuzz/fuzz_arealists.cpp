// Area lists and link files of other systems from the input, through every import (the first
// byte picks): AREAS.BBS, the Squish-style configuration, the binary area and node files, the
// newsgroups list, SYSTEMS, PATHS and FEEDS. Each run starts from empty databases of its own.
#include <cstdlib>
#include <string>
#include <vector>

#include "confedit/area_import.h"
#include "fuzz/fuzz_system.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/database_files.h"
#include "tdb/recfile.h"

using namespace korv;

namespace {

struct QuietView : confedit::ImportView {
  void Line(std::string_view, bool) override {}
  void Message(std::string_view) override {}
  void Status(std::string_view) override {}
  bool Cancelled() override { return false; }
};

// The bytes of each empty database, made once: every run writes them back.
std::vector<std::string> EmptyDatabases(const std::string& dir) {
  std::vector<std::string> files;
  for (const DatabaseFile& db : kDatabaseFiles) {
    RecSlotResult r = RecCreate(dir + db.name, db.header, CreateMode::Replace);
    if (r.result != kRecOk) std::abort();
    RecSetSize(r.slot, db.recordSize);
    RecClose(r.slot);
    files.push_back(fuzz::ReadFile(dir + db.name));
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::SubDirectory("lists");
  static const std::vector<std::string> empty = EmptyDatabases(dir);
  static const bool moved = (Config().systemPath = dir, true);
  (void)moved;
  const fuzz::Picked in = fuzz::Pick(data, size);
  const std::string file = dir + "INPUT.TXT";
  DbCloseAll();  // the system's databases, or those of the input before
  fuzz::EmptyDirectory(dir);
  fuzz::WriteFile(file, in.rest);
  for (size_t i = 0; i < kDatabaseFiles.size(); ++i) fuzz::WriteFile(dir + kDatabaseFiles[i].name, empty[i]);
  QuietView view;
  fuzz::Survives([&] {
    if (!DbOpenAll(DbUser::Editor, dir)) return;
    switch (in.pick % 8) {
      case 0: confedit::ImportAreasBbs(file, kAllGroups, view); break;
      case 1: confedit::ImportSquishConfig(file, kAllGroups, view); break;
      case 2: confedit::ImportGechoAreas(file, view); break;
      case 3: confedit::ImportGechoNodes(file, view); break;
      case 4: confedit::ImportNewsgroups(file, kAllGroups, view); break;
      case 5: confedit::ImportSystems(file, view); break;
      case 6: confedit::ImportPaths(file, view); break;
      default: confedit::ImportFeeds(file, view); break;
    }
  });
  return 0;
}
