/*
 * Holds a set of uint16 numbers as from-to ranges. Add grows a touching range or appends a new one
 * without sorting. Normalise sorts and joins the ranges, and Add runs it after every 50 new
 * ranges, so Numbers then lists each number once in ascending order.
 */
#include "util/rangeset.h"

#include <algorithm>

namespace korv {

void RangeSet::Add(uint16_t n) {
  for (Range& r : ranges_) {
    if (n >= r.from && n <= r.to) return;
    if (n + 1u == r.from) {
      r.from = n;
      return;
    }
    if (n == r.to + 1) {
      r.to = n;
      return;
    }
  }
  ranges_.push_back({n, n});
  // Merging now and then keeps the list short, so the scans above stay short too.
  if (++addsSinceMerge_ >= 50) Normalise();
}

void RangeSet::Normalise() {
  addsSinceMerge_ = 0;
  std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.from < b.from; });
  std::vector<Range> merged;
  for (const Range& r : ranges_) {
    // A range starting at most one past the last kept end joins it, so {3,5} then {6,8} become
    // {3,8}.
    if (!merged.empty() && r.from <= merged.back().to + 1) merged.back().to = std::max(merged.back().to, r.to);
    else merged.push_back(r);
  }
  ranges_ = std::move(merged);
}

std::vector<uint16_t> RangeSet::Numbers() const {
  std::vector<uint16_t> out;
  for (const Range& r : ranges_)
    for (uint32_t n = r.from; n <= r.to; ++n) out.push_back(uint16_t(n));
  return out;
}

}  // namespace korv
