// Area lists and link files of other systems from the input, through every import: AREAS.BBS,
// the Squish-style configuration, the binary area and node files, the newsgroups list, SYSTEMS,
// PATHS and FEEDS. Each run starts from empty databases of its own.
#include <sys/stat.h>

#include <string>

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

void EmptyDatabases(const std::string& dir) {
  for (const DatabaseFile& db : kDatabaseFiles) {
    RecSlotResult r = RecCreate(dir + db.name, db.header, CreateMode::Replace);
    if (r.result != kRecOk) continue;
    RecSetSize(r.slot, db.recordSize);
    RecClose(r.slot);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& system = fuzz::System();
  static const std::string dir = system + "lists/";
  mkdir(dir.c_str(), 0777);
  const std::string file = dir + "INPUT.TXT";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile(file, input.substr(std::min<size_t>(1, input.size())));
  DbCloseAll();
  EmptyDatabases(dir);
  const Configuration saved = Config();
  Config().systemPath = dir;
  QuietView view;
  fuzz::Survives([&] {
    if (!DbOpenAll(DbUser::Editor, dir)) return;
    switch (input.empty() ? 0 : uint8_t(input[0]) % 8) {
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
  DbCloseAll();
  Config() = saved;
  DbOpenAll(DbUser::Utility, system);
  return 0;
}
