#include "util/jam_link_records.h"

#include "msgbase/jam_layout.h"

namespace korv::util {

namespace {

std::optional<uint32_t> Lookup(const std::unordered_map<uint32_t, uint32_t>& map, uint32_t key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void JamReplyLinks::Reserve(size_t messages) {
  records_.reserve(messages);
  for (auto* map : {&byMsgId_, &byReply_, &byNumber_}) map->reserve(messages);
}

std::optional<uint32_t> JamReplyLinks::Numbered(uint32_t number) const { return Lookup(byNumber_, number); }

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
    if (std::optional<uint32_t> p = Lookup(byMsgId_, replyCrc)) {
      JamLinkRecord& parent = records_[*p];
      m.replyTo = parent.number;
      if (parent.firstReply == 0) parent.firstReply = number;
      else if (std::optional<uint32_t> first = Numbered(parent.firstReply)) SetNext(Last(*first, false), number);
    } else if (std::optional<uint32_t> s = Lookup(byReply_, replyCrc)) {
      const uint32_t last = Last(*s, true);
      SetNext(last, number);
      m.replyTo = records_[last].replyTo;
    }
  }
  const uint32_t at = uint32_t(records_.size());
  records_.push_back(m);
  if (msgIdCrc != kJamNone) byMsgId_.try_emplace(msgIdCrc, at);
  if (replyCrc != kJamNone) byReply_.try_emplace(replyCrc, at);
  byNumber_.try_emplace(number, at);
}

}  // namespace korv::util
