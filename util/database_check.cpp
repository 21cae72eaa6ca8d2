/*
 * Checks the databases read-only, in three passes: file sizes that do not split into whole
 * records, subscription chains walked from every live area and every live user, and list member
 * chains. The subscription passes collect (area, user) pairs from each side, and a pair found from
 * only one side is reported. Every finding goes through CheckProblem with the DATABASE repair.
 */
#include "util/database_check.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "platform/hostfile.h"
#include "tdb/database.h"
#include "tdb/database_files.h"
#include "util/check_report.h"

namespace korv::util {

namespace {

using Pair = std::pair<uint16_t, uint16_t>;  // area, user

void CheckRecordCounts() {
  for (size_t i = 0; i < kDatabaseFiles.size(); ++i) {
    const std::string file = DbFileName(i);
    if (file.empty()) continue;
    const uint64_t size = FileSize(file);
    // Files no larger than their header are not tested. For example, a 1000-byte body with 12-byte
    // records leaves 4 bytes and is reported.
    if (size > kRecHeaderSize && (size - kRecHeaderSize) % kDatabaseFiles[i].recordSize != 0)
      CheckProblem(file, "", "ends in a partial record", repair::kDatabase);
  }
}

// The entries of one chain as (area, user) pairs; a broken chain or an entry outside the
// target file is reported.
void WalkChain(uint16_t head, uint16_t owner, bool ofArea, std::set<Pair>& pairs) {
  const std::string where = std::string(ofArea ? "area " : "user ") + std::to_string(owner);
  // An area's chain names users and a user's chain names areas, so the limit is the count of the
  // other side.
  const uint32_t targets = ofArea ? UserCount() : AreaCount();
  ChainWalk walk(head);
  uint16_t nr = 0;
  SubscriptionRecord rec;
  // nr keeps the last record reached, which the broken-chain report names as "after record".
  while (walk.Step(nr, rec))
    for (int e = 1; e <= subscr::kEntries; ++e) {
      const uint16_t entry = rec.Entry(e);
      if (entry == kNilRecord) continue;
      if (entry == 0 || entry > targets)
        CheckProblem(DbFileName(1), "record " + std::to_string(nr),
                     "the chain of " + where + " names record " + std::to_string(entry) + ", which does not exist",
                     repair::kDatabase);
      else pairs.insert(ofArea ? Pair{owner, entry} : Pair{entry, owner});
    }
  if (walk.Broken())
    CheckProblem(DbFileName(1), "after record " + std::to_string(nr), "the subscription chain of " + where + " is broken",
                 repair::kDatabase);
}

// Every subscription is held by the area's chain and by the user's.
void CheckSubscriptions() {
  std::set<Pair> byArea, byUser;
  AreaRecord area;
  for (uint32_t n = 1; n <= AreaCount(); ++n)
    if (AreaRead(n, area) && !area.Byte(area::Deleted))
      WalkChain(area.Word(area::FirstSubscription), uint16_t(n), true, byArea);
  UserRecord user;
  for (uint32_t n = 1; n <= UserCount(); ++n)
    if (UserRead(n, user) && !user.Byte(user::Deleted))
      WalkChain(user.Word(user::FirstSubscription), uint16_t(n), false, byUser);
  // Deleted areas and users are not walked, so a live chain entry naming one of them shows up here
  // as one-sided.
  auto oneSided = [](const std::set<Pair>& from, const std::set<Pair>& other, const char* holder, const char* missing) {
    for (const Pair& p : from)
      if (!other.count(p))
        CheckProblem(DbFileName(1), "", "user " + std::to_string(p.second) + " in area " + std::to_string(p.first) +
                                            " is in the " + holder + "'s chain but not in the " + missing + "'s",
                     repair::kDatabase);
  };
  oneSided(byArea, byUser, "area", "user");
  oneSided(byUser, byArea, "user", "area");
}

// A list header's members: a chain of member records that ends in NIL and visits each once.
void CheckLists() {
  const uint32_t count = ListServerCount();
  // seen is shared by every list, so a member reached twice, from one list or two, breaks the
  // chain. Index 0 is unused.
  std::vector<bool> seen(count + 1, false);
  ListRecord rec;
  for (uint32_t n = 1; n <= count; ++n) {
    if (!ListRead(n, rec) || rec.Byte(list::Deleted) || rec.Byte(list::Kind) != kListHeader) continue;
    for (uint32_t next = rec.Next(); next != kNilRecord; next = rec.Next()) {
      ListRecord member;
      if (next == 0 || next > count || seen[next] || !ListRead(next, member) || member.Byte(list::Kind) == kListHeader) {
        CheckProblem(DbFileName(4), "record " + std::to_string(n), "the member chain of the list is broken", repair::kDatabase);
        // Only the first break of each list is reported.
        break;
      }
      seen[next] = true;
      // The walk goes on from the member, whose Next gives the following record.
      rec = member;
    }
  }
}

}  // namespace

void DatabaseCheck() {
  CheckRecordCounts();
  CheckSubscriptions();
  CheckLists();
}

}  // namespace korv::util
