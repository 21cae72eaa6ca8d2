/*
 * Decides from a line's month name and the day number in front of it whether the line is within
 * the days to keep, counting only the current and the previous month. The month is the earliest
 * one, in January-to-December order, whose blank-framed name appears in the line.
 */
#include "util/shrink_keep.h"

namespace korv::util {

namespace {

constexpr const char* kMonths[12] = {" Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                                     " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec "};
constexpr int kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int DayBefore(std::string_view line, size_t at) {
  // The digits sit just before the blank that opens the month name, so " 5 Mar" and "15 Mar" give
  // 5 and 15; anything that is not digits gives 0.
  std::string_view two = at >= 2 ? line.substr(at - 2, 2) : line.substr(0, at);
  if (!two.empty() && two[0] == ' ') two.remove_prefix(1);
  if (two.empty()) return 0;
  int d = 0;
  for (char c : two) {
    if (c < '0' || c > '9') return 0;
    d = d * 10 + (c - '0');
  }
  return d;
}

}  // namespace

DateMatch KeepTest(std::string_view line, int daysToKeep, int month, int day) {
  DateMatch m;
  int found = 0;
  for (int i = 0; i < 12 && !found; ++i) {
    size_t at = line.find(kMonths[i]);
    if (at == std::string_view::npos) continue;
    found = i + 1;
    m.monthAt = at;
  }
  if (!found) return m;
  m.dated = true;
  const int d = DayBefore(line, m.monthAt);
  const int previous = month == 1 ? 12 : month - 1;
  if (found == month) m.recent = d <= day && daysToKeep >= day - d;
  else if (found == previous) m.recent = daysToKeep >= kDaysIn[found - 1] + day - d;
  return m;
}

}  // namespace korv::util
