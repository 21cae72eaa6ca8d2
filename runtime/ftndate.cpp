/*
 * Writes and repairs FTS-0001 date texts by checking characters at fixed positions counted from 1.
 */
#include "runtime/ftndate.h"

#include "platform/clock.h"

namespace korv {

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Two(int v) {
  // Keeps two digits for any integer, negatives too: 2024 gives "24" and -1 gives "99".
  v = ((v % 100) + 100) % 100;
  return {char('0' + v / 10), char('0' + v % 10)};
}

// The character at 1-based position p, or NUL beyond the end.
char At(const std::string& s, size_t p) { return p >= 1 && p <= s.size() ? s[p - 1] : '\0'; }

bool IsFtsForm(const std::string& s) {
  return s.size() == 19 && At(s, 3) == ' ' && At(s, 7) == ' ' && At(s, 10) == ' ' && At(s, 11) == ' ' &&
         At(s, 14) == ':' && At(s, 17) == ':';
}

}  // namespace

std::string FtnDateStr(int year, int month, int day, int hour, int minute, int second) {
  const char* mon = month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
  return Two(day) + " " + mon + " " + Two(year) + "  " + Two(hour) + ":" + Two(minute) + ":" + Two(second);
}

std::string FtnNowDateStr() {
  LocalTime t = LocalNow();
  return FtnDateStr(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string FtnNormaliseDate(std::string_view text) {
  std::string s(text.substr(0, 20));
  // Two spaces at positions 4 and 5 become one.
  if (s.size() == 20 && At(s, 4) == ' ' && At(s, 5) == ' ') s.erase(4, 1);
  if (s.size() == 20 && s.back() == ' ') s.pop_back();
  if (s.size() == 19 && At(s, 4) == ' ' && At(s, 7) == ' ' && At(s, 11) == ' ' && At(s, 14) == ' ' &&
      At(s, 17) == ':') {
    // A form with a weekday and no seconds, like "Wed 12 Jun 24 09:15", loses the weekday and
    // gains the double space and seconds: "12 Jun 24  09:15:00".
    s.erase(0, 4);
    s.insert(9, " ");
    s += ":00";
  }
  if (IsFtsForm(s)) return s;
  size_t colon = s.find(':');
  if (colon != std::string::npos && s.find(':', colon + 1) == std::string::npos) s += ":00";
  // A one-digit hour: "12 Jun 24  9:15" gets ":00" above, then the second space becomes '0' and
  // the next line restores the double space, giving "12 Jun 24  09:15:00".
  if (At(s, 13) == ':' && At(s, 16) == ':' && At(s, 11) == ' ') s[10] = '0';
  if (s.size() == 18 && At(s, 13) == ':' && At(s, 16) == ':') s.insert(10, " ");
  return s;
}

}  // namespace korv
