// Creates a ready demo system directory: a configuration with the defaults whose paths point
// into the directory, the five databases with demo areas, users and lists, small message
// bases, and the help file. Existing files are left as
// they are, except the help file, which is always the one built with the tools.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "platform/hostpath.h"
#include "core/log.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/database_files.h"
#include "tdb/recfile.h"
#include "tools/demo_data.h"
#include "core/filenames.h"

namespace {

using namespace korv;

void Say(const std::string& text) { ConsoleWrite(text + "\n"); }

bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

// Absolute paths when they fit the 79-character fields, else relative to the directory (the
// programs are then started from inside it).
std::string Base(const std::string& dir) {
  std::string abs = DirectoryNormalise(dir);
  return abs.size() + 12 <= 79 ? abs : std::string();
}

bool WriteConfig(const std::string& dir) {
  Configuration& c = Config();
  c.fileName = dir + kConfigFile;
  ConfigSetDefaults(c.record);
  std::string base = Base(dir);
  c.record.SetText(cfg::SystemPath, base);
  c.record.SetText(cfg::NetmailPath, base + "netmail/");
  c.record.SetText(cfg::InboundDir(1), base + "inbound/");
  c.record.SetText(cfg::OutboundDir, base + "outbound/");
  c.record.SetText(cfg::UucpSpoolPath, base + "spool/");
  c.record.SetText(cfg::AutoCreatePath, base + "echo/");
  for (const char* sub : {"netmail", "inbound", "outbound", "spool", "echo"})
    if (!MakeDir(dir + sub)) return false;
  return ConfigSave();
}

bool CreateDatabase(const std::string& dir, const DatabaseFile& db) {
  RecSlotResult r = RecCreate(dir + db.name, db.header, CreateMode::Exclusive);
  if (r.result != kRecOk) return RecLastErrno() == EEXIST;
  RecSetSize(r.slot, db.recordSize);
  bool ok = RecFlush(r.slot);
  RecClose(r.slot);
  return ok;
}

bool InstallHelp(const std::string& dir) {
  std::error_code ec;
  std::filesystem::copy_file(KORV_HELP_FILE, dir + "KORVANE.HLP",
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = WithTrailingSeparator(argc > 1 ? argv[1] : "demo");
  if (!MakeDir(dir)) {
    Say("\xFE Cannot create the directory " + dir);
    return 1;
  }
  const bool fresh = !FileExists(dir + kConfigFile);
  if (fresh && !WriteConfig(dir)) {
    Say("\xFE Cannot create " + dir + kConfigFile);
    return 1;
  }
  for (const DatabaseFile& db : kDatabaseFiles) {
    if (!CreateDatabase(dir, db)) {
      Say("\xFE Cannot create " + dir + db.name);
      return 1;
    }
  }
  if (fresh) {
    LogSetFileName(dir + "KORVANE.LOG");  // what the message bases say goes to the demo's log
    bool filled = DbOpenAll(DbUser::Utility, dir) && demo::FillDemoSystem(dir);
    DbCloseAll();
    if (!filled) {
      Say("\xFE Cannot fill the demo system in " + dir);
      return 1;
    }
  }
  if (!InstallHelp(dir)) {
    Say("\xFE Cannot copy the help file to " + dir + "KORVANE.HLP");
    return 1;
  }
  Say("Demo system directory ready: " + dir);
  return 0;
}
