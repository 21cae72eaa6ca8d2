#include "core/failure.h"

#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "core/log.h"

namespace korv {

namespace {
ScreenShutdownFn g_screenShutdown = nullptr;
}  // namespace

void SetScreenShutdown(ScreenShutdownFn fn) { g_screenShutdown = fn; }

void ShutdownScreen() {
  ScreenShutdownFn fn = g_screenShutdown;
  g_screenShutdown = nullptr;  // once only, also when the shutdown itself fails
  if (fn) fn();
}

void ReportDosError(uint8_t code, std::string_view text) {
  // The fatal ones end the run: the log keeps what failed before the screen says why.
  if (code == 4 || code == 101) LogTimed(std::string(text) + " (dos=" + std::to_string(code) + ")");
  if (code == 4) FatalExit("Not enough file handles! Please lower \"Max. open handles\" in KrvConf!!");
  if (code == 101) FatalExit("Dos Reported a disk I/O error, possible Disk Full?");
  const char* suffix = code == 2 ? ":File not found"
                       : code == 3 ? ":Path not found"
                       : code == 5 ? ":Access denied"
                                   : "";
  std::string line(text);
  line += " (dos=" + std::to_string(code) + suffix + ")";
  LogTimed(line);
}

void FatalExit(std::string_view text) {
  ShutdownScreen();
  std::string out(text);
  out += "\n\n";
  ConsoleWrite(out);
  LogClose();
  std::exit(2);
}

}  // namespace korv
