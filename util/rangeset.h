// A set of record numbers kept as ranges [from, to]: a user subscribed to long runs of
// consecutive areas costs little.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korv {

class RangeSet {
 public:
  // Adds n: inside a range nothing changes, next to one it extends it, else a range is added.
  void Add(uint16_t n);
  // Touching ranges merged, sorted by start.
  void Normalise();
  // The numbers in ascending order (after Normalise).
  std::vector<uint16_t> Numbers() const;

 private:
  struct Range {
    uint32_t from, to;
  };
  std::vector<Range> ranges_;
  uint32_t addsSinceMerge_ = 0;
};

}  // namespace korv
