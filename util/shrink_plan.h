// What a shrink keeps of the log or the statistics file, worked out on the file's bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korv::util {

struct ShrinkPlan {
  bool nothingToDo = false;  // the first block is recent already: the file stays as it is
  std::string head;          // lines written first (CR LF each)
  size_t tailFrom = 0;       // then the file's bytes from here on, unchanged
  std::string keepingFrom;   // what the window shows as "Keeping from:"
};

struct Today {
  int month;
  int day;
};

ShrinkPlan PlanLogShrink(std::string_view file, int daysToKeep, Today today);
ShrinkPlan PlanStatisticsShrink(std::string_view file, int daysToKeep, Today today);

}  // namespace korv::util
