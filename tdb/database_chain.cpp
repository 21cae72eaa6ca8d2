/*
 * Walks and edits subscription chains and list member chains. LinkSteps hands out record numbers
 * along a chain's links and marks each one in a bitmap sized to the file, so a second visit or an
 * out-of-range link ends the walk. ChainWalk reads each subscription record that LinkSteps yields,
 * and ChainIterator keeps only those of its five entries that are valid numbers in the target
 * file. Add, Remove and Count build on ChainWalk, and Add and Remove write each changed record
 * back on its own with SubscrWrite.
 */
#include "tdb/database_chain.h"

#include <algorithm>

#include "tdb/database.h"
#include "tdb/recfile.h"

namespace korv {

LinkSteps::LinkSteps(uint16_t first, uint32_t records)
    : next_(first), seen_(std::min<uint32_t>(records, kNilRecord) + 1) {}

LinkSteps::Step LinkSteps::Take(uint16_t& nr) {
  // After a break every call gives kEnd, so kBreaks comes back only once.
  if (next_ == kNilRecord || broken_) return kEnd;
  // 0 names no record, a number at or past the size is beyond the file's end, and a number already
  // seen would loop.
  if (next_ == 0 || next_ >= seen_.size() || seen_[next_]) {
    broken_ = true;
    return kBreaks;
  }
  seen_[next_] = true;
  nr = next_;
  return kTaken;
}

ChainWalk::ChainWalk(uint16_t head) : steps_(head, SubscrCount()) {}

bool ChainWalk::Step(uint16_t& nr, SubscriptionRecord& rec) {
  uint16_t at = 0;
  switch (steps_.Take(at)) {
    case LinkSteps::kEnd: return false;
    // Damaged links are reported here. A failed read is reported by the read and only marks the
    // chain broken.
    case LinkSteps::kBreaks: DbIntegrityError(); return false;
    case LinkSteps::kTaken: break;
  }
  if (!SubscrRead(at, rec)) {  // reported by the read
    steps_.Break();
    return false;
  }
  nr = at;
  // The link is followed only after the record was read, so the next Take checks this record's own
  // Next.
  steps_.Follow(rec.Next());
  return true;
}

ChainIterator::ChainIterator(uint16_t head, uint32_t targetCount)
    : walk_(head), index_(subscr::kEntries + 1), targetCount_(targetCount) {}

ChainIterator::ChainIterator(const AreaRecord& areaRec)
    : ChainIterator(areaRec.Word(area::FirstSubscription), UserCount()) {}

ChainIterator::ChainIterator(const UserRecord& userRec)
    : ChainIterator(userRec.Word(user::FirstSubscription), AreaCount()) {}

bool ChainIterator::Next(uint16_t& entry) {
  for (;;) {
    while (index_ <= subscr::kEntries) {
      uint16_t e = rec_.Entry(index_++);
      // Entries outside 1..targetCount are skipped like empty slots. For example, user 7 is
      // skipped when the user base holds 5 records.
      if (e != kNilRecord && e >= 1 && e <= targetCount_) {
        entry = e;
        return true;
      }
    }
    uint16_t nr = 0;
    if (!walk_.Step(nr, rec_)) return false;
    index_ = 1;
  }
}

namespace {

// A copy of a record as it was read, so it can be written back with only one entry changed.
struct Spot {
  uint16_t nr = 0;  // 0: none found
  int index = 0;
  SubscriptionRecord rec;
};

// x goes into the first empty slot of the chain, or into a new record linked after the last.
ChainResult Add(uint16_t& head, uint16_t x) {
  // NIL marks an empty slot and 0 names no record, so neither can be stored.
  if (x == 0 || x == kNilRecord) return ChainResult::Failed;
  if (head == kNilRecord) {
    // For an empty chain the new record becomes the head. AddTo copies the head back into the
    // caller's record, and the caller writes that record.
    uint16_t n = SubscrAppend(NewSubscriptionRecord(x));
    if (n == kNilRecord) return ChainResult::Failed;
    head = n;
    return ChainResult::Done;
  }
  ChainWalk walk(head);
  Spot hole, last;
  SubscriptionRecord rec;
  uint16_t nr = 0;
  while (walk.Step(nr, rec)) {
    for (int i = 1; i <= subscr::kEntries; ++i) {
      if (rec.Entry(i) == x) return ChainResult::AlreadyPresent;
      // The walk keeps going after the first hole, so a duplicate further on is still found before
      // anything is written.
      if (rec.Entry(i) == kNilRecord && hole.nr == 0) hole = {nr, i, rec};
    }
    last = {nr, 0, rec};
  }
  // A broken walk saw only part of the chain, so its duplicate check and its last record are
  // incomplete.
  if (walk.Broken()) return ChainResult::Failed;
  if (hole.nr != 0) {
    hole.rec.SetEntry(hole.index, x);
    return SubscrWrite(hole.nr, hole.rec) ? ChainResult::Done : ChainResult::Failed;
  }
  // The new record is appended before the last record is relinked, so that record's Next only ever
  // names a record already written.
  uint16_t n = SubscrAppend(NewSubscriptionRecord(x));
  if (n == kNilRecord) return ChainResult::Failed;
  last.rec.SetNext(n);
  return SubscrWrite(last.nr, last.rec) ? ChainResult::Done : ChainResult::Failed;
}

ChainResult Remove(uint16_t head, uint16_t x) {
  bool found = false;
  bool failed = false;
  ChainWalk walk(head);
  SubscriptionRecord rec;
  uint16_t nr = 0;
  while (walk.Step(nr, rec)) {
    bool changed = false;
    for (int i = 1; i <= subscr::kEntries; ++i) {
      // A NIL argument never matches, so empty slots are never counted as removed.
      if (rec.Entry(i) == x && x != kNilRecord) {
        rec.SetEntry(i, kNilRecord);
        changed = true;
      }
    }
    // The walk goes on after a failed write, so matching entries in later records are still
    // cleared.
    if (changed && !SubscrWrite(nr, rec)) failed = true;
    found = found || changed;
  }
  if (failed) return ChainResult::Failed;
  return found ? ChainResult::Done : ChainResult::NotFound;
}

// Any entry that is not NIL is counted, including numbers that ChainIterator would skip as out of
// range.
uint32_t Count(uint16_t head) {
  uint32_t count = 0;
  ChainWalk walk(head);
  SubscriptionRecord rec;
  uint16_t nr = 0;
  while (walk.Step(nr, rec))
    for (int i = 1; i <= subscr::kEntries; ++i)
      if (rec.Entry(i) != kNilRecord) ++count;
  return count;
}

template <class Rec>
bool Contains(const Rec& rec, uint16_t x) {
  ChainIterator it(rec);
  uint16_t entry = 0;
  while (it.Next(entry))
    if (entry == x) return true;
  return false;
}

template <class Rec>
ChainResult AddTo(Rec& rec, uint32_t headField, uint16_t x) {
  // The head changes only when the chain was empty.
  uint16_t head = rec.Word(headField);
  ChainResult r = Add(head, x);
  rec.SetWord(headField, head);
  return r;
}

}  // namespace

ChainResult ChainAdd(AreaRecord& areaRec, uint16_t userNr) {
  return AddTo(areaRec, area::FirstSubscription, userNr);
}
ChainResult ChainAdd(UserRecord& userRec, uint16_t areaNr) {
  return AddTo(userRec, user::FirstSubscription, areaNr);
}

ChainResult ChainRemove(const AreaRecord& areaRec, uint16_t userNr) {
  return Remove(areaRec.Word(area::FirstSubscription), userNr);
}
ChainResult ChainRemove(const UserRecord& userRec, uint16_t areaNr) {
  return Remove(userRec.Word(user::FirstSubscription), areaNr);
}

bool ChainContains(const AreaRecord& areaRec, uint16_t userNr) { return Contains(areaRec, userNr); }
bool ChainContains(const UserRecord& userRec, uint16_t areaNr) { return Contains(userRec, areaNr); }

uint32_t ChainCount(const AreaRecord& areaRec) { return Count(areaRec.Word(area::FirstSubscription)); }
uint32_t ChainCount(const UserRecord& userRec) { return Count(userRec.Word(user::FirstSubscription)); }

MemberWalk::MemberWalk(const ListRecord& header) : steps_(header.Next(), ListServerCount()) {}

bool MemberWalk::Step(uint16_t& nr, ListRecord& rec) {
  uint16_t at = 0;
  // Unlike ChainWalk, a break is not reported here; the caller checks Broken().
  if (steps_.Take(at) != LinkSteps::kTaken) return false;
  // A header record met inside a member chain means the link runs into another list.
  if (!ListRead(at, rec) || rec.Byte(list::Kind) == kListHeader) {
    steps_.Break();
    return false;
  }
  nr = at;
  steps_.Follow(rec.Next());
  return true;
}

}  // namespace korv
