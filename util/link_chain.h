// Reply chains by subject (*.MSG and Squish): messages whose subjects are equal, after one
// leading "RE: " is removed, form one chain in message order.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace korv::util {

// The key of a subject; an empty subject has key 0 and is never linked.
uint32_t SubjectKey(std::string_view subject);

struct ChainLink {
  uint32_t position;  // the message number, or the frame offset
  uint32_t previous;  // 0 for the first message of the chain
  uint32_t next;      // 0 for the last
  bool hasPrevious, hasNext;
};

class SubjectChains {
 public:
  void Add(uint32_t key, uint32_t position) { entries_.push_back({key, position}); }
  // The links to write, chain by chain in the order of each chain's first message, and within
  // a chain in message order. Messages alone in their chain are left out.
  std::vector<ChainLink> Links() const;

 private:
  struct Entry {
    uint32_t key, position;
  };
  std::vector<Entry> entries_;
};

}  // namespace korv::util
