#include "platform/clock.h"

#include <ctime>

namespace korv {

LocalTime LocalFromUnix(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.weekday = tm.tm_wday;
  return lt;
}

LocalTime LocalNow() { return LocalFromUnix(static_cast<int64_t>(time(nullptr))); }

uint32_t TicksSinceMidnight() {
  LocalTime now = LocalNow();
  uint64_t seconds = static_cast<uint64_t>(now.hour) * 3600 + now.minute * 60 + now.second;
  return static_cast<uint32_t>(seconds * 1193180 / 65536);
}

}  // namespace korv
