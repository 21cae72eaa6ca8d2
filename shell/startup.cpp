/*
 * Runs the life cycle shared by the tools in three calls, made in order: StartupBegin first,
 * StartupOpen to load the configuration and databases and bring up the screen, and StartupEnd to
 * close everything and exit. A failure while opening is printed on the plain console, because both
 * checks come before ScreenOpen.
 */
#include "shell/startup.h"
#include "shell/crash.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "core/failure.h"
#include "runtime/ftnserial.h"
#include "core/log.h"
#include "shell/logwindow.h"
#include "runtime/multitasker.h"
#include "runtime/version.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/index.h"
#include "ui/areas.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/screen.h"
#include "ui/terminal_restore.h"

namespace korv {

namespace {

void Print(const std::string& text) { ConsoleWrite(text); }

void LogMessageBox(std::string_view text) { LogTimed(text); }

// Index messages in a box; the rebuild's please-wait box is removed again afterwards.
void WireHooks() {
  SetScreenShutdown([] { ScreenClose(); });
  SetCrashScreenReset(TerminalEmergencyRestore);
  MessageLogSet(LogMessageBox);
  IndexHooks hooks;
  hooks.message = [](std::string_view text) { MessageShow(text); };
  hooks.waitShow = [](std::string_view text) { WaitBoxOpen(text); };
  hooks.waitHide = [] { AreaRestore(); };
  IndexSetHooks(hooks);
}

// Databases that opened before the failure are closed before the process exits; the optional
// second bell comes from the tool's identity.
[[noreturn]] void StartupFailed(const ToolIdentity& tool, int exitCode) {
  DbCloseAll();
  Print(std::string("\n\a\xFE Unable to open configuration files") + (tool.secondBell ? "\a" : "") + "\n\n");
  std::exit(exitCode);
}

}  // namespace

void StartupBegin(const ToolIdentity& tool) {
  InstallCrashHandler(kProductName, kVersion);
  FtnSeedSerial();
  Print(tool.title + " " + kVersion + "\n\n");
}

void StartupOpen(const ToolIdentity& tool, bool noSlice, int failureExit) {
  if (!ConfigLoad(ConfigUser::Reader)) StartupFailed(tool, failureExit);
  // The log file name comes from the configuration, so it can only be set after a successful load.
  LogSetFileName(Config().logFileName);
  if (!tool.helpFile.empty()) HelpFileSet(Config().systemPath + tool.helpFile);
  if (!DbOpenAll(DbUser::Utility, Config().systemPath)) StartupFailed(tool, failureExit);
  WireHooks();
  ScreenOpen(tool.title, kVersion);
  // The window height is the screen rows minus the tool's logRowsBelow, and LogWindowOpen raises
  // any result below one to one.
  LogWindowOpen(ScreenRows() - tool.logRowsBelow);
  LogIndented("");
  LogTimed("Starting " + tool.logName + " v" + kVersion);
  // Multitasker detection runs only when the tool asks for it and the command line did not turn
  // time slicing off.
  if (tool.detectMultitasker && !noSlice) {
    DetectMultitasker();
    if (MultitaskerKind() != 0) LogTimed("Detected " + MultitaskerName() + "; giving up time slices");
  }
}

void StartupEnd(const ToolIdentity& tool, int exitCode) {
  DbCloseAll();
  LogTimed("Ending program");
  LogIndented("");
  // The window is detached before the log closes and the screen shuts down, so no later line goes
  // to a screen that is gone. The Ending line is printed after shutdown and so reaches the plain
  // console.
  LogWindowOff();
  LogClose();
  ShutdownScreen();
  Print("Ending " + tool.title + " v" + kVersion + "\n");
  std::exit(exitCode);
}

}  // namespace korv
