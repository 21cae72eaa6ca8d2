// krvutil: the maintenance utility, from the command line (batch files, cron) or its menu.
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "runtime/log.h"
#include "runtime/startup.h"
#include "tdb/pack.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen_backend.h"
#include "util/commandline.h"
#include "util/driver.h"
#include "util/shrink.h"

namespace {

using namespace korv;

const ToolIdentity kTool{"Korvane Util", "Korvane Util", 21, false, true, "KORVANE.HLP"};

void Dispatch(const util::CommandLine& cl) {
  switch (cl.command) {
    case util::kLink: util::UtilLinkAll(cl.groupMask); break;
    case util::kPurge: util::UtilPurgeAll(cl.groupMask); break;
    case util::kRenum: util::UtilRenumberMsgAll(cl.groupMask); break;
    case util::kDatabase: PackDatabases(cl.noSort); break;
    case util::kShrinkLog: util::ShrinkLog(false, cl.daysToKeep); break;
    case util::kShrinkSta: util::ShrinkStatistics(false, cl.daysToKeep); break;
    default:
      // The other operations come with their own work; until then each says so.
      LogTimed("Command " + std::to_string(cl.command) + " is not available in this build");
  }
}

void MenuMode() {
  LogTimed("The main menu is not available in this build; press Esc to end");
  KeyHelpSave();
  KeyHelpShow(" ^Esc~ end program");
  while (KeyRead() != key::kEsc) {
  }
  KeyHelpRestore();
}

}  // namespace

int main(int argc, char** argv) {
  StartupBegin(kTool);
  util::CommandLine cl;
  util::ParseResult parsed = util::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl);
  if (!parsed.ok) {
    ConsoleWrite(parsed.printed);
    return 1;
  }
  if (cl.command == util::kMenu && !HostHasTerminal()) {
    ConsoleWrite("\xFE The menu needs a terminal; without one give KRVUTIL a command (KRVUTIL ? lists them)\n");
    return 1;
  }
  StartupOpen(kTool, cl.noSlice);
  if (cl.command == util::kMenu) MenuMode();
  else Dispatch(cl);
  StartupEnd(kTool);
}
