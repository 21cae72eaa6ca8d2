/*
 * Converts between the host's local time, DOS packed stamps and second counts. LocalFromUnix
 * breaks a Unix time into local fields with localtime_r, and LocalNow, TicksSinceMidnight and
 * DosFromUnix build on it. DosPack and DosUnpack clamp each field, so no value spills into the
 * neighbouring bit field. UnixFromLocal goes back through mktime, while SecondsAsIfUtc counts days
 * by calendar arithmetic and applies no time zone at all.
 */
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
  // The multiply comes before the divide, in 64 bits, so nothing is lost: one hour, 3600 s, gives
  // 3600 * 1193180 / 65536 = 65543 ticks.
  return static_cast<uint32_t>(seconds * 1193180 / 65536);
}

}  // namespace korv

namespace korv {

namespace {
int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

DosDateTime DosPack(const LocalTime& t) {
  DosDateTime dt;
  // The year field has 7 bits (0-127), so 2107 is the last year that fits; 2024-03-05 packs as 44
  // << 9 | 3 << 5 | 5 = 22629.
  int year = Clamp(t.year, 1980, 2107) - 1980;
  dt.date = static_cast<uint16_t>(year << 9 | Clamp(t.month, 1, 12) << 5 | Clamp(t.day, 1, 31));
  dt.time = static_cast<uint16_t>(Clamp(t.hour, 0, 23) << 11 | Clamp(t.minute, 0, 59) << 5 |
                                  Clamp(t.second, 0, 59) / 2);
  return dt;
}

LocalTime DosUnpack(DosDateTime dt) {
  LocalTime t;
  // Seven bits cannot exceed 2107, so the year needs no clamp; a day field of 0 becomes 1, and a
  // seconds field of 31 (62 s) becomes 58.
  t.year = 1980 + (dt.date >> 9);
  t.month = Clamp(dt.date >> 5 & 15, 1, 12);
  t.day = Clamp(dt.date & 31, 1, 31);
  t.hour = Clamp(dt.time >> 11, 0, 23);
  t.minute = Clamp(dt.time >> 5 & 63, 0, 59);
  t.second = Clamp((dt.time & 31) * 2, 0, 58);
  return t;
}

DosDateTime DosFromUnix(int64_t unixSeconds) { return DosPack(LocalFromUnix(unixSeconds)); }

int64_t UnixFromLocal(const LocalTime& t) {
  struct tm tm {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // With -1, mktime decides from the time zone whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

}  // namespace korv

namespace korv {

int64_t SecondsAsIfUtc(const LocalTime& t) {
  // Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
  int64_t y = t.year - (t.month <= 2 ? 1 : 0);
  // This is floor division, so negative years fall into the right 400-year era. For 1970-01-01: y
  // = 1969, era 4, yoe 369, mp 10, doy 306, doe 135080, and days = 584388 + 135080 - 719468 = 0.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (t.month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + t.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace korv
