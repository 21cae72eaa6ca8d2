// krvconf: the configuration editor's desktop, and SHOW for a readable dump of the set-up.
#include <cstdlib>
#include <string>
#include <vector>

#include "confedit/area_export.h"
#include "confedit/commandline.h"
#include "confedit/desktop.h"
#include "confedit/setup_run.h"
#include "confedit/show.h"
#include "platform/cp437.h"
#include "platform/hostoptions.h"
#include "shell/startup.h"
#include "runtime/version.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "ui/screen_backend.h"

namespace {

using namespace korv;
using namespace korv::confedit;

const ToolIdentity kTool{kTitle, kTitle, 0, false, false, "KORVANE.HLP"};

[[noreturn]] void OpenFailed() {
  DbCloseAll();
  ConsoleWrite("\n\xFE Unable to open/create configuration files\n");
  std::exit(1);
}

// Exports read the set-up as it is: nothing missing is created (a batch job run in the wrong
// directory must fail, not export an empty list).
int RunExport(const CommandLine& cl) {
  if (!ConfigLoad(ConfigUser::Reader) || !DbOpenAll(DbUser::Utility, Config().systemPath)) OpenFailed();
  const bool squish = cl.action == Action::ExportSquish;
  const std::string file = cl.file.empty() ? (squish ? "SQUISH.CFG" : "AREAS.BBS") : cl.file;
  const bool ok = squish ? ExportSquishConfig(file) : ExportAreasBbs(file);
  DbCloseAll();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AnswerHostOption(args, "krvconf", UsageText())) return 0;
  CommandLine cl = ParseCommandLine(args);
  // SHOW's output is the set-up alone, so that it can be kept and compared as it is.
  if (cl.action == Action::Show) return ShowRun(cl.file);
  if (cl.action == Action::SetupExport) return SetupExportRun(cl.file);
  StartupBegin(kTool);
  switch (cl.action) {
    case Action::Usage: ConsoleWrite(UsageText()); return 0;
    // Checked before anything is loaded: a mistyped word must not create an empty set-up.
    case Action::Unknown: ConsoleWrite(UnknownOptionText(cl.word)); return 0;
    case Action::ExportSquish:
    case Action::ExportAreas: return RunExport(cl);
    case Action::SetupLoad:
      if (!cl.file.empty()) return SetupLoadRun(cl.file, cl.check);
      ConsoleWrite("\xFE SETUP_LOAD needs a file: KRVCONF SETUP_LOAD [--check] <filename>\n");
      return 1;
    default: break;
  }
  if (!HostHasTerminal()) {
    ConsoleWrite("\xFE The desktop needs a terminal; without one only KRVCONF SHOW and KRVCONF ? work\n");
    return 1;
  }
  if (!ConfigLoad(ConfigUser::Editor)) OpenFailed();
  if (cl.action == Action::IgnoreSystemDir) ConfigIgnoreSystemDir();
  if (!DbOpenAll(DbUser::Editor, Config().systemPath)) OpenFailed();
  DesktopRun();
  DbCloseAll();
  ConsoleWrite(std::string("Ending ") + kTitle + " v" + kVersion + "\n");
  return 0;
}
