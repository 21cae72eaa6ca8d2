// What the purges of the three base formats share: the run's time, the age limit of an area and
// the percentage of the summary lines.
#pragma once
#include <cstdint>
#include <optional>

namespace korv::util {

// The time the purge run started, as seconds counted as if local time were UTC.
void PurgeSetNow(int64_t now);
// The age limit of an area's purge: what was stamped before the cut-off is dropped. An area
// without one (age 0, or a cut-off that would fall before 1970) drops nothing by age.
class PurgeCutOff {
 public:
  static PurgeCutOff ForAge(uint16_t ageDays);
  bool Drops(int64_t stamp) const { return at_.has_value() && stamp < *at_; }
  std::optional<int64_t> At() const { return at_; }

 private:
  std::optional<int64_t> at_;
};
// "(old - new) * 100 / old" to the nearest whole number; 0 when old is 0.
int64_t SavedPercent(uint64_t oldCount, uint64_t newCount);

}  // namespace korv::util
