/*
 * Keeps the run's serial counter and builds the tear line and the SPLIT kludge.
 */
#include "runtime/ftnserial.h"

#include "platform/clock.h"
#include "runtime/ftndate.h"
#include "runtime/version.h"
#include "core/text.h"

namespace korv {

namespace {
uint32_t g_serial = 0;

std::string Two(int v) { return PadLeftZero(std::to_string(v % 100), 2); }
}  // namespace

void FtnSeedSerial() {
  LocalTime now = LocalNow();
  // Ticks fill bits 2 to 23, the day starts at bit 23 and the month at bit 28; the two lowest bits
  // start at 0.
  g_serial = ((TicksSinceMidnight() & 0x3FFFFFu) << 2) | (uint32_t(now.day) << 23) | (uint32_t(now.month) << 28);
}

void FtnSetSerial(uint32_t value) { g_serial = value; }

std::string FtnNextSerial() {
  // Incremented before use, so the first serial is the seed plus one.
  ++g_serial;
  return LowerText(HexLong(g_serial));
}

std::string FtnTearLine() { return std::string("--- ") + kProductName + " " + kVersion; }

std::string FtnSplitKludge(int part, int total, const FtnAddress& origin) {
  std::string line = "\x01SPLIT: " + FtnNowDateStr() + " @" + std::to_string(origin.net) + "/" +
                     std::to_string(origin.node);
  line = FitRight(line, 40) + " 0     " + Two(part) + "/" + Two(total) + " +++++++++++";
  line.erase(17, 1);
  return line;
}

}  // namespace korv
