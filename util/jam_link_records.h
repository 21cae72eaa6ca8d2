// The reply links of a JAM base, built message by message in index order from the MSGID and
// REPLY CRCs of the headers: a reply goes to the first earlier message whose MSGID CRC is its
// REPLY CRC, after that message's earlier replies; without such a message it goes after the
// earlier replies with the same REPLY CRC. All records stay in memory; parents, earlier replies
// and message numbers are found through hash tables, and the end of each reply chain is
// remembered, so a base is linked in time linear in its size.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace korv::util {

// Positions by key, the first one added for a key winning: an open-addressing table, as a node
// per message made the tables most of the time of linking a large base.
class FirstIndex {
 public:
  void Reserve(size_t keys);
  // Keeps the position only for a key not seen before.
  void Add(uint32_t key, uint32_t position);
  std::optional<uint32_t> Find(uint32_t key) const;
  // Asks the memory for the slot of key ahead of its Find or Add: a table of a large base lies
  // far outside the caches, and waiting for each slot in turn is most of the linking time.
  void Prefetch(uint32_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[uint32_t(key * 0x9E3779B1u) >> shift_]);
  }

 private:
  size_t SlotOf(uint32_t key) const;
  void Grow(size_t slots);

  struct Slot {
    uint32_t key;
    uint32_t position;  // plus one; 0 marks a free slot
  };
  std::vector<Slot> slots_;  // key and position side by side: one cache line a probe
  size_t used_ = 0;
  unsigned shift_ = 32;
};

struct JamLinkRecord {
  uint32_t number = 0, msgIdCrc = 0, replyCrc = 0;
  uint32_t replyTo = 0, firstReply = 0, nextReply = 0;
  bool Linked() const { return replyTo != 0 || firstReply != 0 || nextReply != 0; }
};

class JamReplyLinks {
 public:
  void Reserve(size_t messages);
  void Add(uint32_t number, uint32_t msgIdCrc, uint32_t replyCrc);
  // Prefetches what an Add of a message with these CRCs looks at first; any number of Adds
  // ahead.
  void Prefetch(uint32_t msgIdCrc, uint32_t replyCrc) const {
    byMsgId_.Prefetch(replyCrc);
    byMsgId_.Prefetch(msgIdCrc);
    byReply_.Prefetch(replyCrc);
  }
  const std::vector<JamLinkRecord>& Records() const { return records_; }

 private:
  // A link names a message by number; with duplicate numbers (a damaged base) it leads to the
  // first message of that number.
  std::optional<uint32_t> Numbered(uint32_t number) const;
  // The last message of the reply chain that starts at from, following next-reply links; for
  // earlier replies only while the next message has the same REPLY CRC. A walk takes at most
  // as many steps as there are messages, so a cycle through duplicate numbers ends.
  uint32_t Last(uint32_t from, bool sameReply);
  void SetNext(uint32_t at, uint32_t number);

  // Where an earlier walk from a message ended and after how many steps: the next walk from
  // there goes on from that end. Valid while no link inside a walked chain changes, which only
  // a damaged base can make happen; then all are forgotten.
  struct Walked {
    uint32_t end, steps;
    uint32_t era;  // valid while it is era_
  };
  std::vector<JamLinkRecord> records_;
  FirstIndex byMsgId_, byReply_, byNumber_;  // the first message of each
  // While the numbers run on one by one from the first (a base as it should be), a message is
  // found by its number alone; byNumber_ is filled only once they do not.
  bool numbersRunOn_ = true;
  std::vector<Walked> walked_[2];  // by message, for walks of any reply and of the same REPLY CRC
  uint32_t era_ = 1;
};

}  // namespace korv::util
