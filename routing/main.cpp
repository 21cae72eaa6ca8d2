// krvtest: shows what the gateway's routing engine would do with a netmail or an e-mail.
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/hostoptions.h"
#include "shell/crash.h"
#include "core/failure.h"
#include "core/log.h"
#include "routing/tester_batch.h"
#include "routing/tester_menu.h"
#include "routing/tester_sim.h"
#include "runtime/ftnserial.h"
#include "shell/startup.h"
#include "runtime/version.h"
#include "ui/screen_backend.h"

namespace {

using namespace korv;

const ToolIdentity kTool{"KrvTest for Korvane", "KrvTest", 12, true, false};

const char kUsage[] =
    "Usage: krvtest            the tester's menu (needs a terminal)\n"
    "       krvtest -b FILE    one simulation per line of FILE (\"-\": standard input)\n"
    "       krvtest -h         this text\n"
    "\n"
    "Batch lines, fields separated by \"|\":\n"
    "  N|from user|from AKA|to user|to AKA|To: line    a netmail\n"
    "  E|rmail|To:|From:                               an e-mail\n"
    "Empty lines and lines beginning with \"#\" are skipped. Each simulation's decisions are\n"
    "printed after a line \"== N\", N being its line number, and go to the log as usual.\n"
    "Every line is checked first: a bad line is named with its number and nothing is routed.\n"
    "Exit code 0, or 1 for a bad line or when the system cannot be opened.\n";

// StartupBegin runs before the terminal check; the tester tables are built after StartupOpen, the
// log is closed before the menu runs, and the tables are released before StartupEnd.
int Interactive() {
  StartupBegin(kTool);
  if (!HostHasTerminal()) {
    ConsoleWrite("\xFE KrvTest needs a terminal\n");
    return 1;
  }
  StartupOpen(kTool, true);
  tester::BuildTesterTables();
  LogClose();
  tester::MenuMode();
  tester::ReleaseTesterTables();
  StartupEnd(kTool);
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments the interactive menu runs.
  if (argc == 1) return Interactive();
  // A host-wide option answered by AnswerHostOption ends the program with 0.
  if (AnswerHostOption(std::vector<std::string>(argv + 1, argv + argc), "krvtest", kUsage)) return 0;
  const std::string first = argv[1];
  if (argc == 2 && first == "-h") {
    ConsoleWrite(kUsage);
    return 0;
  }
  // Batch mode has the crash handler installed and the serial counter seeded before RunBatch,
  // whose result becomes the exit code; it does not call StartupOpen here.
  if (argc == 3 && first == "-b") {
    InstallCrashHandler("KrvTest", kVersion);
    FtnSeedSerial();
    return tester::RunBatch(argv[2]);
  }
  // Every other combination, including extra arguments after -h or -b FILE, ends with 1.
  ConsoleWrite(std::string("krvtest: unknown arguments; krvtest -h shows the usage\n"));
  return 1;
}
