// Subscription chains. The head is the FirstSubscription of an area record (a chain of user
// numbers) or of a user record (a chain of area numbers) held by the caller. Every walk stops
// at a Next that leaves the file or leads back to a record already visited, so a damaged chain
// never loops and takes at most as many steps as the file has records.
#pragma once
#include <cstdint>
#include <vector>

#include "tdb/database_records.h"

namespace korv {

enum class ChainResult {
  Done,            // added, or removed
  AlreadyPresent,  // ChainAdd: the number was in the chain already; nothing written
  NotFound,        // ChainRemove: the number was not in the chain; nothing written
  Failed,          // a broken chain, a full database or a write failure
};

// Adds a number that is not yet in the chain: into the first empty slot, else in a new record
// linked at the end. With an empty chain the head is set and the caller writes its record.
ChainResult ChainAdd(AreaRecord& areaRec, uint16_t userNr);
ChainResult ChainAdd(UserRecord& userRec, uint16_t areaNr);
// Every entry equal to the number becomes an empty slot; records stay linked.
ChainResult ChainRemove(const AreaRecord& areaRec, uint16_t userNr);
ChainResult ChainRemove(const UserRecord& userRec, uint16_t areaNr);
bool ChainContains(const AreaRecord& areaRec, uint16_t userNr);
bool ChainContains(const UserRecord& userRec, uint16_t areaNr);
// The number of entries that are not empty.
uint32_t ChainCount(const AreaRecord& areaRec);
uint32_t ChainCount(const UserRecord& userRec);

// Record numbers along a chain of links, each taken at most once: a link to 0, out of the file
// or back to a record taken breaks the chain, so a damaged file can neither hang nor misdirect
// a walk.
class LinkSteps {
 public:
  enum Step { kEnd, kBreaks, kTaken };
  LinkSteps(uint16_t first, uint32_t records);
  // The next number to read (kTaken); kBreaks once, where the chain breaks, then kEnd.
  Step Take(uint16_t& nr);
  // The record taken last links on to next.
  void Follow(uint16_t next) { next_ = next; }
  // The record taken last could not be used: the chain is broken there.
  void Break() { broken_ = true; }
  bool Broken() const { return broken_; }

 private:
  uint16_t next_;
  std::vector<bool> seen_;  // by record number; its size bounds the valid numbers
  bool broken_ = false;
};

// The records of one chain in order, each at most once.
class ChainWalk {
 public:
  explicit ChainWalk(uint16_t head);
  // Reads the next record; false at the end of the chain or where it is broken.
  bool Step(uint16_t& nr, SubscriptionRecord& rec);
  // Whether the walk stopped at damage rather than at a NIL Next.
  bool Broken() const { return steps_.Broken(); }

 private:
  LinkSteps steps_;
};

// The entries of a chain that are valid record numbers of the target file (users for an
// area's chain, areas for a user's chain), in chain order.
class ChainIterator {
 public:
  explicit ChainIterator(const AreaRecord& areaRec);
  explicit ChainIterator(const UserRecord& userRec);
  // The next valid entry; false at the end of the chain.
  bool Next(uint16_t& entry);

 private:
  ChainIterator(uint16_t head, uint32_t targetCount);
  ChainWalk walk_;
  SubscriptionRecord rec_;
  int index_;  // entry of rec_ looked at next; past the last means read the next record
  uint32_t targetCount_;
};

// The members of a list in chain order. A walk stops at a link that leaves the file, comes
// back to a record already seen or reaches a list definition; it is then broken.
class MemberWalk {
 public:
  explicit MemberWalk(const ListRecord& header);
  bool Step(uint16_t& nr, ListRecord& rec);
  bool Broken() const { return steps_.Broken(); }

 private:
  LinkSteps steps_;
};

}  // namespace korv
