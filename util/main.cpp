// krvutil: the maintenance utility, from the command line (batch files, cron) or its menu.
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/hostoptions.h"
#include "shell/startup.h"
#include "ui/screen_backend.h"
#include "util/check_report.h"
#include "util/commandline.h"
#include "util/dispatch.h"
#include "util/lockwait_view.h"

namespace {

using namespace korv;

const ToolIdentity kTool{"Korvane Util", "Korvane Util", 21, false, true, "KORVANE.HLP"};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AnswerHostOption(args, "krvutil", util::UsageText())) return 0;
  StartupBegin(kTool);
  util::CommandLine cl;
  util::ParseResult parsed = util::ParseCommandLine(args, cl);
  if (!parsed.ok) {
    ConsoleWrite(parsed.printed);
    return 1;
  }
  if (cl.command == util::kMenu && !HostHasTerminal()) {
    ConsoleWrite("\xFE The menu needs a terminal; without one give KRVUTIL a command (KRVUTIL ? lists them)\n");
    return 1;
  }
  // A check that cannot start (a file another program holds, one that cannot be read) found no
  // damage: it could not run.
  StartupOpen(kTool, cl.noSlice, cl.command == util::kCheck ? util::kCheckFailed : 1);
  util::ScreenLockWaitView lockWait;
  LockWaitViewSet(&lockWait);
  if (cl.command == util::kMenu) util::MenuMode(cl);
  else util::RunCommand(cl.command, cl);
  LockWaitViewSet(nullptr);
  StartupEnd(kTool, cl.exitCode);
}
