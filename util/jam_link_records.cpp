#include "util/jam_link_records.h"

#include <algorithm>

#include "msgbase/jam_layout.h"

namespace korv::util {

void FirstIndex::Reserve(size_t keys) {
  size_t slots = 16;
  while (slots < 2 * keys) slots *= 2;
  if (slots > keys_.size()) Grow(slots);
}

size_t FirstIndex::Slot(uint32_t key) const {
  const size_t mask = keys_.size() - 1;
  size_t i = size_t(uint32_t(key * 0x9E3779B1u) >> shift_);
  while (positions_[i] != 0 && keys_[i] != key) i = (i + 1) & mask;
  return i;
}

void FirstIndex::Grow(size_t slots) {
  std::vector<uint32_t> keys(slots), positions(slots);
  keys.swap(keys_);
  positions.swap(positions_);
  shift_ = 32;
  for (size_t s = slots; s > 1; s >>= 1) --shift_;
  for (size_t i = 0; i < keys.size(); ++i)
    if (positions[i] != 0) {
      const size_t at = Slot(keys[i]);
      keys_[at] = keys[i];
      positions_[at] = positions[i];
    }
}

void FirstIndex::Add(uint32_t key, uint32_t position) {
  if (2 * (used_ + 1) > keys_.size()) Grow(std::max<size_t>(16, 2 * keys_.size()));
  const size_t at = Slot(key);
  if (positions_[at] != 0) return;
  keys_[at] = key;
  positions_[at] = position + 1;
  ++used_;
}

std::optional<uint32_t> FirstIndex::Find(uint32_t key) const {
  if (keys_.empty()) return std::nullopt;
  const size_t at = Slot(key);
  if (positions_[at] == 0) return std::nullopt;
  return positions_[at] - 1;
}

void JamReplyLinks::Reserve(size_t messages) {
  records_.reserve(messages);
  for (auto* index : {&byMsgId_, &byReply_, &byNumber_}) index->Reserve(messages);
}

std::optional<uint32_t> JamReplyLinks::Numbered(uint32_t number) const { return byNumber_.Find(number); }

uint32_t JamReplyLinks::Last(uint32_t from, bool sameReply) {
  const uint32_t replyCrc = records_[from].replyCrc;
  Walked& w = walked_.try_emplace(uint64_t{from} << 1 | sameReply, Walked{from, 0}).first->second;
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
  if (next != 0 && next != number) walked_.clear();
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
  records_.push_back(m);
  if (msgIdCrc != kJamNone) byMsgId_.Add(msgIdCrc, at);
  if (replyCrc != kJamNone) byReply_.Add(replyCrc, at);
  byNumber_.Add(number, at);
}

}  // namespace korv::util
