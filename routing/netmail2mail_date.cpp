// Dates of the netmail-to-mail direction.
#include <array>
#include <string>

#include "core/log.h"
#include "core/text.h"
#include "core/ftnaddress.h"
#include "routing/netmail2mail.h"
#include "routing/routeclock.h"
#include "tdb/config.h"

namespace korv {

namespace {

// Indexes 0-11 are months 1-12; MonthString2Nr returns the index plus one.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Index 0 is Sunday, matching the values Weekday returns.
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Gregorian rule: 1996 and 2000 are leap years, 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days counted from Tuesday 1 January 1980.
int Weekday(int year, int month, int day) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long days = 0;
  for (int y = 1980; y < year; ++y) days += IsLeap(y) ? 366 : 365;
  // February gets 29 days only when the target year is a leap year.
  for (int m = 1; m < month; ++m) days += (m == 2 && IsLeap(year)) ? 29 : kLengths[m - 1];
  days += day - 1;
  // Adding 2 moves day 0 onto Tuesday's index: 1 Jan 1980 counts 0 days, and (0+2)%7 = 2 gives
  // "Tue". The outer +7 keeps the result in 0-6.
  return int(((days + 2) % 7 + 7) % 7);
}

// The configured zone text is appended as stored, only trimmed.
std::string TimeZone() { return Trim(Config().record.Text(cfg::TimeZone)); }
// Zero-pads to two digits: 7 becomes "07".
std::string Two(int v) { return PadLeftZero(std::to_string(v), 2); }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Characters first..first+1 (1-based) as a number; nothing when they are not one.
std::optional<uint16_t> TwoDigits(std::string_view d, size_t first) {
  // Needs the character at first+1, so first=8 requires at least 9 characters.
  if (d.size() < first + 1) return std::nullopt;
  return FtnParseNumber(d.substr(first - 1, 2));
}

}  // namespace

// The comparison ignores case: "oct" and "OCT" both give 10.
int MonthString2Nr(std::string_view name) {
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (UpperText(name) == UpperText(kMonths[i])) return int(i) + 1;
  return 0;
}

std::string Fido2UsenetDate(std::string_view ftsDate) {
  const std::string d(ftsDate);
  const std::optional<uint16_t> day = TwoDigits(d, 1);
  // A missing day or year is only logged; the day then defaults to 1 and the year digits to 0.
  if (!day) LogTimed("[Fido2UsenetDate] Error getting day from " + Quoted(d));
  const std::string monthName = d.size() >= 4 ? d.substr(3, 3) : "";
  const std::optional<uint16_t> yy = TwoDigits(d, 8);
  if (!yy) LogTimed("[Fido2UsenetDate] Error getting year from " + Quoted(d));
  int year = 1900 + yy.value_or(0);
  // Two-digit years below 80 are taken as 20xx: "03" gives 1903 and then 2003, while "96" stays
  // 1996.
  if (year < 1980) year += 100;
  int weekday = 0;
  if (const int month = MonthString2Nr(monthName); month == 0)
    LogTimed("[MonthString2Nr] Cannot handle " + Quoted(monthName) + ", assuming Sunday");
  else
    weekday = Weekday(year, month, day.value_or(1));
  std::string edited = d;
  // Only the first double blank, the gap between year and time, is closed up.
  if (const size_t dbl = edited.find("  "); dbl != std::string::npos) edited.erase(dbl, 1);
  while (!edited.empty() && (edited.back() == ' ' || edited.back() == '\0')) edited.pop_back();
  return std::string(kDays[size_t(weekday)]) + ", " + edited + " " + TimeZone();
}

std::string RfcNow() {
  const LocalTime t = RoutingNow();
  return std::string(kDays[size_t(Weekday(t.year, t.month, t.day))]) + ", " + Two(t.day) + " " + kMonths[size_t(t.month - 1)] +
         " " + Two((t.year - 1900) % 100) + " " + Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second) + " " +
         TimeZone();
}

}  // namespace korv
