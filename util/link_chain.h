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
  uint32_t previous;  // the id of the message before in the chain; 0 for the first
  uint32_t next;      // the id of the one after; 0 for the last
  bool hasPrevious, hasNext;
  uint32_t added;     // which Add brought the message (0 for the first)
};

class SubjectChains {
 public:
  void Reserve(size_t messages) { entries_.reserve(messages); }
  // id: what a link to the message writes (its number, or its UMSGID).
  void Add(uint32_t key, uint32_t position, uint32_t id) {
    entries_.push_back({key, position, id, uint32_t(entries_.size())});
  }
  void Add(uint32_t key, uint32_t number) { Add(key, number, number); }
  // The links to write in message order. Messages alone in their chain are left out.
  std::vector<ChainLink> Links() const;

 private:
  struct Entry {
    uint32_t key, position, id, added;
  };
  std::vector<Entry> entries_;
};

}  // namespace korv::util
