/*
 * Builds the reply links one message at a time. Add looks the REPLY CRC up among MSGID CRCs for a
 * parent, or among REPLY CRCs for an earlier sibling, and appends the message to the end of that
 * chain. FirstIndex supplies those tables as power-of-two arrays with linear probing. Walk ends
 * are cached per start message, and all of them are dropped at once by bumping era_.
 */
#include "util/jam_link_records.h"

#include <algorithm>

#include "msgbase/jam_layout.h"

namespace korv::util {

void FirstIndex::Reserve(size_t keys) {
  // For example, 20 keys gives 16, then 32, then 64 slots, since 32 is below 40. This keeps the
  // table at most half full.
  size_t slots = 16;
  while (slots < 2 * keys) slots *= 2;
  if (slots > slots_.size()) Grow(slots);
}

// The slot of key, or the free slot where it would go.
size_t FirstIndex::SlotOf(uint32_t key) const {
  const size_t mask = slots_.size() - 1;
  // shift_ is 32 minus log2 of the slot count, so the hash's top bits pick the slot. For example,
  // 64 slots gives a shift of 26 and slots 0 to 63.
  size_t i = uint32_t(key * 0x9E3779B1u) >> shift_;
  while (slots_[i].position != 0 && slots_[i].key != key) i = (i + 1) & mask;
  return i;
}

void FirstIndex::Grow(size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(slots_);
  shift_ = 32;
  for (size_t s = slots; s > 1; s >>= 1) --shift_;
  for (const Slot& s : old)
    if (s.position != 0) slots_[SlotOf(s.key)] = s;
}

void FirstIndex::Add(uint32_t key, uint32_t position) {
  // Growing before the table passes half full guarantees that probing finds a free slot.
  if (2 * (used_ + 1) > slots_.size()) Grow(std::max<size_t>(16, 2 * slots_.size()));
  Slot& s = slots_[SlotOf(key)];
  if (s.position != 0) return;
  s = {key, position + 1};
  ++used_;
}

std::optional<uint32_t> FirstIndex::Find(uint32_t key) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& s = slots_[SlotOf(key)];
  if (s.position == 0) return std::nullopt;
  return s.position - 1;
}

void JamReplyLinks::Reserve(size_t messages) {
  records_.reserve(messages);
  for (auto* index : {&byMsgId_, &byReply_}) index->Reserve(messages);
}

std::optional<uint32_t> JamReplyLinks::Numbered(uint32_t number) const {
  if (!numbersRunOn_) return byNumber_.Find(number);
  // Unsigned wraparound puts numbers below the first out of range. With a first number of 100 and
  // 3 records, 102 gives 2 and 99 gives nullopt.
  const uint32_t at = number - (records_.empty() ? 0 : records_.front().number);
  if (at < records_.size()) return at;
  return std::nullopt;
}

uint32_t JamReplyLinks::Last(uint32_t from, bool sameReply) {
  const uint32_t replyCrc = records_[from].replyCrc;
  std::vector<Walked>& walked = walked_[sameReply];
  if (walked.size() < records_.size()) walked.resize(records_.capacity());
  Walked& w = walked[from];
  // A cached end from an older era restarts the walk at from.
  if (w.era != era_) w = {from, 0, era_};
  while (w.steps < records_.size()) {
    const uint32_t next = records_[w.end].nextReply;
    std::optional<uint32_t> to = next ? Numbered(next) : std::nullopt;
    if (!to || (sameReply && records_[*to].replyCrc != replyCrc)) break;
    w.end = *to;
    ++w.steps;
  }
  return w.end;
}

void JamReplyLinks::SetNext(uint32_t at, uint32_t number) {
  uint32_t& next = records_[at].nextReply;
  if (next != 0 && next != number) ++era_;  // every earlier walk is forgotten
  next = number;
}

void JamReplyLinks::Add(uint32_t number, uint32_t msgIdCrc, uint32_t replyCrc) {
  JamLinkRecord m{number, msgIdCrc, replyCrc};
  if (replyCrc != kJamNone) {
    if (std::optional<uint32_t> p = byMsgId_.Find(replyCrc)) {
      JamLinkRecord& parent = records_[*p];
      m.replyTo = parent.number;
      if (parent.firstReply == 0) parent.firstReply = number;
      else if (std::optional<uint32_t> first = Numbered(parent.firstReply)) SetNext(Last(*first, false), number);
    } else if (std::optional<uint32_t> s = byReply_.Find(replyCrc)) {
      const uint32_t last = Last(*s, true);
      SetNext(last, number);
      m.replyTo = records_[last].replyTo;
    }
  }
  const uint32_t at = uint32_t(records_.size());
  // With 1, 2, 3 then 7, the 7 breaks the run: byNumber_ is backfilled and used from then on.
  if (numbersRunOn_ && at != 0 && number != records_.front().number + at) {
    numbersRunOn_ = false;
    byNumber_.Reserve(records_.capacity());
    for (uint32_t i = 0; i < at; ++i) byNumber_.Add(records_[i].number, i);
  }
  records_.push_back(m);
  if (msgIdCrc != kJamNone) byMsgId_.Add(msgIdCrc, at);
  if (replyCrc != kJamNone) byReply_.Add(replyCrc, at);
  if (!numbersRunOn_) byNumber_.Add(number, at);
}

}  // namespace korv::util
