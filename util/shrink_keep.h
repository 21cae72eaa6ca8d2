// Which dated lines of the log and the statistics file are recent enough to keep.
#pragma once
#include <cstddef>
#include <string_view>

namespace korv::util {

struct DateMatch {
  bool dated = false;
  bool recent = false;
  size_t monthAt = 0;  // where the month name (with its blank in front) starts
};

// Today is day `day` of `month` (1-12); the year is never looked at.
DateMatch KeepTest(std::string_view line, int daysToKeep, int month, int day);

}  // namespace korv::util
