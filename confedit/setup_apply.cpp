/*
 * Carries a setup plan into the databases in a fixed order: group records, then unsubscriptions
 * and deletions of areas and users, then area rewrites and appends, then user rewrites, appends
 * and new subscriptions, and last mailing lists and their members. Every step runs even after an
 * earlier one has failed. Each result is folded into one flag with the call placed before "&& ok",
 * so the call is never skipped. Changed records go through Rewrite, which merges the plan's edits
 * into the record as it is read back now.
 */
#include "confedit/setup_apply.h"


#include "confedit/area_delete.h"
#include "confedit/area_io.h"
#include "confedit/link_batch.h"
#include "confedit/list_edit_chain.h"
#include "confedit/user_edit_subscr.h"
#include "tdb/database.h"

namespace korv::confedit {

namespace {

// The bytes the plan changed, put into the record as it is now.
template <class Rec>
bool Rewrite(uint16_t nr, const Rec& before, const Rec& after, bool (*read)(uint32_t, Rec&),
             bool (*write)(uint32_t, const Rec&)) {
  // Only bytes that differ between the state's copy and the plan's copy are put into the freshly
  // read record, so every other byte keeps its current value. Before and after must be at least as
  // long as the record that is read.
  Rec now;
  if (!read(nr, now)) return false;
  for (size_t i = 0; i < now.bytes.size(); ++i)
    if (before.bytes[i] != after.bytes[i]) now.bytes[i] = after.bytes[i];
  return write(nr, now);
}

bool Deletions(const SetupPlan& p) {
  bool ok = true;
  for (const auto& [area, user] : p.unsubscribe) ok = Disconnect(area, user) == ChainResult::Done && ok;
  // The results of area and user deletion do not count toward the returned flag.
  for (uint16_t nr : p.deletedAreas) AreaDelete(nr, nullptr);
  for (uint16_t nr : p.deletedUsers) UserDelete(nr);
  return ok;
}

bool Areas(const SetupPlan& p, const SetupState& s) {
  bool ok = true;
  for (const auto& [nr, rec] : p.areas) ok = Rewrite(nr, s.areas[nr], rec, AreaRead, AreaWrite) && ok;
  for (const AreaRecord& rec : p.newAreas) ok = AreaAppend(rec) != kNilRecord && ok;
  return ok;
}

bool Users(const SetupPlan& p, const SetupState& s) {
  bool ok = true;
  for (const auto& [nr, rec] : p.users) ok = Rewrite(nr, s.users[nr], rec, UserRead, UserWrite) && ok;
  for (const UserRecord& rec : p.newUsers) ok = UserAppend(rec) != kNilRecord && ok;
  LinkBatch batch;
  for (const auto& [area, user] : p.subscribe) ok = batch.Connect(area, user) != ChainResult::Failed && ok;
  // Flush comes first in the expression, so it always runs.
  return batch.Flush() && ok;
}

// Members go in at the head of the chain, as the member dialog puts them: the last first, so the
// chain reads in the text's order.
bool AddMembers(uint16_t listNr, const std::vector<ListRecord>& members) {
  bool ok = true;
  for (auto m = members.rbegin(); m != members.rend(); ++m) {
    ListRecord member = *m;
    ok = MemberAddAtHead(listNr, member) != kNilRecord && ok;
  }
  return ok;
}

bool Lists(const SetupPlan& p, const SetupState& s) {
  bool ok = true;
  for (uint16_t nr : p.deletedLists) MailingListDelete(nr);
  for (const auto& [nr, rec] : p.lists) ok = Rewrite(nr, s.lists[nr], rec, ListRead, ListWrite) && ok;
  for (const auto& [list, member] : p.removedMembers) ok = MemberUnlink(list, member) && ok;
  std::vector<ListRecord> added;
  for (size_t i = 0; i < p.addedMembers.size(); ++i) {
    added.push_back(p.addedMembers[i].second);
    // Consecutive entries for the same list form one batch. For example, (4,a),(4,b),(7,c) gives
    // AddMembers(4,{a,b}) and then AddMembers(7,{c}).
    if (i + 1 < p.addedMembers.size() && p.addedMembers[i + 1].first == p.addedMembers[i].first) continue;
    ok = AddMembers(p.addedMembers[i].first, added) && ok;
    added.clear();
  }
  for (const SetupPlan::NewList& l : p.newLists) {
    const uint16_t nr = ListAppend(l.header);
    // A failed ListAppend means the list's members are never added.
    ok = nr != kNilRecord && AddMembers(nr, l.members) && ok;
  }
  return ok;
}

}  // namespace

bool SetupApply(const SetupPlan& plan, const SetupState& state) {
  bool ok = true;
  for (const auto& [g, rec] : plan.groups) ok = GroupWrite(uint32_t(g), rec) && ok;
  ok = Deletions(plan) && ok;
  ok = Areas(plan, state) && ok;
  ok = Users(plan, state) && ok;
  return Lists(plan, state) && ok;
}

}  // namespace korv::confedit
