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

namespace korv {

// DOS packed date and time, as in directory entries: date = (year - 1980) << 9 | month << 5 |
// day, time = hour << 11 | minute << 5 | second / 2.
struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
  // Date in the high word, as a packed 32-bit stamp.
  uint32_t Packed() const { return uint32_t{date} << 16 | time; }
};

// The year is clamped to 1980-2107, the seconds are halved (odd seconds are lost).
DosDateTime DosPack(const LocalTime& t);
// Fields outside their range (month 0 or 13, hour 25, ...) are brought to the nearest valid value.
LocalTime DosUnpack(DosDateTime dt);
// A file time (seconds since the epoch) as a local DOS date and time.
DosDateTime DosFromUnix(int64_t unixSeconds);
// Seconds since the epoch of a local time (daylight saving taken from the time zone).
int64_t UnixFromLocal(const LocalTime& t);
// Seconds since 1970 of a local date and time counted as if it were UTC (how message bases
// store and compare their times), in 64 bits.
int64_t SecondsAsIfUtc(const LocalTime& t);

}  // namespace korv
