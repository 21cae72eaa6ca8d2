// krvtest: shows what the gateway's routing engine would do with a netmail or an e-mail.
#include "platform/cp437.h"
#include "core/log.h"
#include "routing/email.h"
#include "routing/routefile.h"
#include "routing/routetables.h"
#include "tdb/index.h"
#include "tdb/listindex.h"
#include "runtime/startup.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen_backend.h"

namespace {

using namespace korv;

const ToolIdentity kTool{"KrvTest for Korvane", "KrvTest", 12, true, false};

}  // namespace

int main() {
  StartupBegin(kTool);
  if (!HostHasTerminal()) {
    ConsoleWrite("\xFE KrvTest needs a terminal\n");
    return 1;
  }
  StartupOpen(kTool, true);
  // The area index too, so that MAP-AREA statements can find their areas.
  ReadUserBaseIndexTable();
  ReadAreaBaseIndexTable();
  InitRoutingTable();
  ListIndexBuild();
  InstallMailSide();
  LogClose();
  LogTimed("The tester's menu is not available in this build; press Esc to end");
  KeyHelpSave();
  KeyHelpShow(" ^Esc~ end program");
  while (KeyRead() != key::kEsc) {
  }
  KeyHelpRestore();
  ReleaseRoutingTables();
  StartupEnd(kTool);
}
