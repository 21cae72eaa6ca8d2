// Start-up and shutdown shared by the utility and the tester: title, configuration and
// databases, screen with log window, the "Starting" and "Ending" lines, and every hook that
// ties the log, the screen and the crash report together.
#pragma once
#include <string>

namespace korv {

struct ToolIdentity {
  std::string title;         // "Korvane Util"
  std::string logName;       // the name in the "Starting" line
  int logRowsBelow = 21;     // log window height = screen rows - this
  bool secondBell = false;   // after "Unable to open configuration files"
  bool detectMultitasker = false;
  std::string helpFile = "";  // its name in the system directory; empty: no help file
};

// Installs the crash report, seeds the serial and prints the title line and an empty line.
void StartupBegin(const ToolIdentity& tool);
// Loads the configuration, opens the databases, the screen and the log window and writes the
// "Starting" line. A failure prints the start-up failure and ends with failureExit.
void StartupOpen(const ToolIdentity& tool, bool noSlice, int failureExit = 1);
// Closes the databases, writes "Ending program", closes the screen, prints the "Ending" line
// and ends with the exit code (0 unless the command says otherwise).
[[noreturn]] void StartupEnd(const ToolIdentity& tool, int exitCode = 0);

}  // namespace korv
