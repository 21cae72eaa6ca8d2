/*
 * Batches subscriptions between areas and users. Connect writes the area's side at once and queues
 * the user's side, and Flush appends each user's queued areas in one walk of that user's
 * subscription chain. A per-user set, read from the chain on first use, answers Connected without
 * walking the chain again. ImportAreaIndex looks a name up first in the index read when it is
 * built, then among the areas the import added.
 */
#include "confedit/link_batch.h"

#include "tdb/database.h"
#include "tdb/index.h"

namespace korv::confedit {

std::unordered_set<uint16_t>& LinkBatch::AreasOf(uint16_t userNr) {
  // Only a newly made entry is filled from the user's chain; after that, Connect keeps the set in
  // step.
  auto [it, fresh] = areasOf_.try_emplace(userNr);
  if (fresh) {
    UserRecord user;
    UserRead(userNr, user);
    ChainIterator chain(user);
    for (uint16_t areaNr; chain.Next(areaNr);) it->second.insert(areaNr);
  }
  return it->second;
}

bool LinkBatch::Connected(uint16_t areaNr, uint16_t userNr) { return AreasOf(userNr).count(areaNr) != 0; }

ChainResult LinkBatch::Connect(uint16_t areaNr, uint16_t userNr) {
  if (Connected(areaNr, userNr)) return ChainResult::AlreadyPresent;
  AreaRecord area;
  if (!AreaRead(areaNr, area)) return ChainResult::Failed;
  const uint16_t head = area.Word(area::FirstSubscription);
  if (ChainAdd(area, userNr) == ChainResult::Failed) return ChainResult::Failed;
  // only a chain that was empty changes the area record
  if (area.Word(area::FirstSubscription) != head && !AreaWrite(areaNr, area)) return ChainResult::Failed;
  AreasOf(userNr).insert(areaNr);
  pending_[userNr].push_back(areaNr);
  return ChainResult::Done;
}

bool LinkBatch::Flush() {
  bool ok = true;
  // The append is evaluated before the &&, so every user is written even after one fails.
  for (const auto& [userNr, areas] : pending_) ok = AppendToUser(userNr, areas) && ok;
  pending_.clear();
  return ok;
}

// Empty slots first, in chain order, then new records of five linked after the last.
bool LinkBatch::AppendToUser(uint16_t userNr, const std::vector<uint16_t>& areas) {
  UserRecord user;
  if (!UserRead(userNr, user)) return false;
  size_t next = 0;
  uint16_t lastNr = kNilRecord, nr = 0;
  SubscriptionRecord last, rec;
  ChainWalk walk(user.Word(user::FirstSubscription));
  // Free slots in existing records are filled first. The walk stops once all areas are placed, and
  // only then can lastNr fall short of the chain's end, when no new record is needed.
  while (next < areas.size() && walk.Step(nr, rec)) {
    bool changed = false;
    for (int i = 1; i <= subscr::kEntries && next < areas.size(); ++i)
      if (rec.Entry(i) == kNilRecord) rec.SetEntry(i, areas[next++]), changed = true;
    if (changed && !SubscrWrite(nr, rec)) return false;
    lastNr = nr;
    last = rec;
  }
  // A broken chain ends the append here, before any record is linked onto it.
  if (walk.Broken()) return false;
  while (next < areas.size()) {
    SubscriptionRecord added = NewSubscriptionRecord(areas[next++]);
    // Example: three areas left give one new record with entries 1 to 3.
    for (int i = 2; i <= subscr::kEntries && next < areas.size(); ++i) added.SetEntry(i, areas[next++]);
    const uint16_t addedNr = SubscrAppend(added);
    if (addedNr == kNilRecord) return false;
    if (lastNr == kNilRecord) {
      user.SetWord(user::FirstSubscription, addedNr);
      if (!UserWrite(userNr, user)) return false;
    } else {
      last.SetNext(addedNr);
      if (!SubscrWrite(lastNr, last)) return false;
    }
    lastNr = addedNr;
    last = added;
  }
  return true;
}

ImportAreaIndex::ImportAreaIndex(Names names) : names_(names) { ReadAreaBaseIndexTable(); }
ImportAreaIndex::~ImportAreaIndex() { FreeAreaIndex(); }

uint16_t ImportAreaIndex::Find(const std::string& tag) const {
  const uint16_t nr = names_ == kFido ? AreaByFidoName(tag) : AreaByUsenetName(tag);
  if (nr != kNilRecord) return nr;
  auto it = added_.find(tag);
  return it == added_.end() ? kNilRecord : it->second;
}

}  // namespace korv::confedit
