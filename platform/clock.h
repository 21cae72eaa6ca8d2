// Local time of the host (TZ honoured).
#pragma once
#include <cstdint>

namespace korv {

struct LocalTime {
  int year = 1980;  // full year
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 Sunday
};

LocalTime LocalFromUnix(int64_t unixSeconds);
LocalTime LocalNow();

// The PC timer tick count since local midnight (about 18.2 per second).
uint32_t TicksSinceMidnight();

}  // namespace korv
