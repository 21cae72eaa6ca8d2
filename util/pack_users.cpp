// Pack step 5: the new user base, each user's subscriptions gathered as ranges of new area
// numbers, stored in the user's chain and in the chain of every area.
#include <cmath>

#include "core/ftnaddress.h"
#include "core/log.h"
#include "tdb/database.h"
#include "util/pack_state.h"
#include "util/rangeset.h"
#include "tdb/recfile.h"

namespace korv {

namespace {

// An empty total (n = 0) counts as 100%.
std::string Percent(uint64_t i, uint64_t n) {
  return std::to_string(n ? std::lround(100.0 * double(i) / double(n)) : 100);
}

// The last record of each new area's chain, kept so that a subscriber is added without
// walking the chain from its start.
struct AreaTail {
  // NIL means the area has no subscription chain yet.
  uint16_t record = kNilRecord;
  // A copy of the tail record as last written, so entries are added without reading it back.
  SubscriptionRecord rec;
};

// Both kinds of chain, each user's list of areas and each area's list of users, are appended to
// one SUBSCRIP.$$$. subscriptions_ numbers its records consecutively from 1.
class UserPacker {
 public:
  // Indexed by new area number 1..n; slot 0 is unused.
  explicit UserPacker(PackState& s) : s_(s), tails_(s.order.size() + 1) {}

  bool Run();

 private:
  bool PackUser(uint32_t oldNr, UserRecord& user);
  void Gather(uint32_t oldNr, const UserRecord& user, RangeSet& areas);
  void LogBrokenChain(const UserRecord& user);
  void RecoveryScan(uint32_t oldNr, RangeSet& areas);
  bool StoreUserChain(const std::vector<uint16_t>& areas, UserRecord& user);
  bool SubscribeToAreas(const std::vector<uint16_t>& areas, uint16_t userNr);
  bool Append(const SubscriptionRecord& rec, uint16_t& nr);
  bool Fail() {
    s_.window->Mark(PackStep::kCreateUsers, kMarkFailed);
    return false;
  }

  PackState& s_;
  std::vector<AreaTail> tails_;  // by new area number
  uint32_t subscriptions_ = 0;   // records in SUBSCRIP.$$$
};

// Any old number outside the table, including a stray entry value, maps to NIL.
uint16_t NewAreaNumber(const PackState& s, uint16_t oldNr) {
  return oldNr < s.newNumber.size() ? s.newNumber[oldNr] : kNilRecord;
}

// Users are read in order and skipped when unreadable or deleted, so the kept users get
// consecutive new numbers. The sub-steps are marked done only once every user is packed.
bool UserPacker::Run() {
  PackWindow& w = *s_.window;
  w.Mark(PackStep::kCreateUsers, kMarkRunning);
  s_.oldUsers = UserCount();
  UserRecord user;
  for (uint32_t i = 1; i <= s_.oldUsers; ++i) {
    if (w.Aborted()) return Fail();
    w.Status(PackStep::kCreateUsers, std::to_string(i) + "/" + std::to_string(s_.oldUsers) + " (" +
                                         Percent(i, s_.oldUsers) + "%)");
    if (!UserRead(i, user) || user.Byte(user::Deleted)) continue;
    if (!PackUser(i, user)) return Fail();
  }
  for (PackStep step : {PackStep::kCreateUsers, PackStep::kBuildList, PackStep::kStoreSubscriptions,
                        PackStep::kSubscribeUser})
    w.Mark(step, kMarkDone);
  return true;
}

// The user's new number is its position among the users written so far. The chain head is cleared
// first, so a user with no areas left keeps NIL. newUsers grows only after the user record is
// written.
bool UserPacker::PackUser(uint32_t oldNr, UserRecord& user) {
  RangeSet areas;
  Gather(oldNr, user, areas);
  areas.Normalise();
  std::vector<uint16_t> numbers = areas.Numbers();
  s_.window->Status(PackStep::kBuildList, std::to_string(numbers.size()) + " areas");
  uint16_t userNr = uint16_t(s_.newUsers + 1);
  user.SetWord(user::FirstSubscription, kNilRecord);
  if (!StoreUserChain(numbers, user) || !RecWrite(s_.userSlot, userNr, user.Span())) return false;
  ++s_.newUsers;
  return SubscribeToAreas(numbers, userNr);
}

// Collects the new numbers of every area in the old chain, dropping gone areas. On a broken chain,
// what was gathered is kept and a scan of the area chains adds more.
void UserPacker::Gather(uint32_t oldNr, const UserRecord& user, RangeSet& areas) {
  ChainWalk walk(user.Word(user::FirstSubscription));
  uint16_t nr;
  SubscriptionRecord rec;
  while (walk.Step(nr, rec)) {
    for (int e = 1; e <= subscr::kEntries; ++e) {
      uint16_t n = NewAreaNumber(s_, rec.Entry(e));
      if (n != kNilRecord) areas.Add(n);
    }
  }
  if (!walk.Broken()) return;
  LogBrokenChain(user);
  RecoveryScan(oldNr, areas);
  LogTimed("Please check user's subscribed areas manually");
}

void UserPacker::LogBrokenChain(const UserRecord& user) {
  LogTimed("Subscribed areas chain is broken for following user");
  uint8_t type = user.Byte(user::Type);
  if (type == kFidoUser) {
    LogIndented("(FIDO) " + FtnAddrToStr(GetAddress(user.Span(), user::fido::Address)) + " / " +
                user.Text(user::fido::SysopName));
    return;
  }
  const char* kind = type == kUucpUser ? "(UUCP) " : type == kSmtpInterface ? "(SMTP) " : "(BAG) ";
  LogIndented(kind + user.Text(user::UucpName));
}

// Walks every old area's subscriber chain looking for this user's old number, and adds the area
// when it survives the pack. The first broken area chain ends the whole scan, keeping what was
// already found.
void UserPacker::RecoveryScan(uint32_t oldNr, RangeSet& areas) {
  LogTimed("Starting recover attempt by scanning areas");
  AreaRecord area;
  for (uint32_t a = 1; a <= s_.oldAreas; ++a) {
    AreaRead(a, area);
    ChainWalk walk(area.Word(area::FirstSubscription));
    uint16_t nr;
    SubscriptionRecord rec;
    while (walk.Step(nr, rec))
      for (int e = 1; e <= subscr::kEntries; ++e)
        if (rec.Entry(e) == oldNr && NewAreaNumber(s_, uint16_t(a)) != kNilRecord)
          areas.Add(NewAreaNumber(s_, uint16_t(a)));
    if (walk.Broken()) {
      LogTimed("More integrity errors; stopping");
      return;
    }
  }
  LogTimed("Finished recovery scan");
}

// The limit is checked before the counter grows. Reaching it is logged and fails the pack.
bool UserPacker::Append(const SubscriptionRecord& rec, uint16_t& nr) {
  if (subscriptions_ >= kMaxRecords) {
    LogTimed("[PackDatabases] SUBSCRIP.$$$ would hold more than " + std::to_string(kMaxRecords) + " records");
    return false;
  }
  nr = uint16_t(++subscriptions_);
  return RecWrite(s_.subscrSlot, nr, rec.Span());
}

// Packs up to kEntries area numbers into each record, so n areas take ceil(n / kEntries) records.
// The first record number goes into the user. Each later record is linked by rewriting the
// previous one from its kept copy.
bool UserPacker::StoreUserChain(const std::vector<uint16_t>& areas, UserRecord& user) {
  uint16_t previous = kNilRecord;
  SubscriptionRecord prevRec;
  for (size_t i = 0; i < areas.size(); i += subscr::kEntries) {
    SubscriptionRecord rec = NewSubscriptionRecord(areas[i]);
    for (size_t e = 1; e < size_t(subscr::kEntries) && i + e < areas.size(); ++e)
      rec.SetEntry(int(e + 1), areas[i + e]);
    uint16_t nr;
    if (!Append(rec, nr)) return false;
    if (previous == kNilRecord) {
      user.SetWord(user::FirstSubscription, nr);
    } else {
      prevRec.SetNext(nr);
      if (!RecWrite(s_.subscrSlot, previous, prevRec.Span())) return false;
    }
    previous = nr;
    prevRec = rec;
    s_.window->Status(PackStep::kStoreSubscriptions, Percent(std::min(i + 5, areas.size()), areas.size()) + "%");
  }
  return true;
}

// The first subscriber of an area starts its chain and writes the head into the new area record,
// read back from AREABASE.$$$. Later subscribers fill the tail record, or open a new tail once it
// is full.
bool UserPacker::SubscribeToAreas(const std::vector<uint16_t>& areas, uint16_t userNr) {
  for (size_t i = 0; i < areas.size(); ++i) {
    AreaTail& tail = tails_[areas[i]];
    if (tail.record == kNilRecord) {
      tail.rec = NewSubscriptionRecord(userNr);
      if (!Append(tail.rec, tail.record)) return false;
      AreaRecord area;
      if (!RecRead(s_.areaSlot, areas[i], area.Span())) return false;
      area.SetWord(area::FirstSubscription, tail.record);
      if (!RecWrite(s_.areaSlot, areas[i], area.Span())) return false;
    } else {
      int free = 0;
      // Scanning down leaves free at the lowest empty entry; 0 means the record is full.
      for (int e = subscr::kEntries; e >= 1; --e)
        if (tail.rec.Entry(e) == kNilRecord) free = e;
      if (free) {
        tail.rec.SetEntry(free, userNr);
        if (!RecWrite(s_.subscrSlot, tail.record, tail.rec.Span())) return false;
      } else {
        // subscriptions_ + 1 is the number Append gives the next record, so the link is written
        // before that record exists.
        tail.rec.SetNext(uint16_t(subscriptions_ + 1));
        if (!RecWrite(s_.subscrSlot, tail.record, tail.rec.Span())) return false;
        tail.rec = NewSubscriptionRecord(userNr);
        if (!Append(tail.rec, tail.record)) return false;
      }
    }
    s_.window->Status(PackStep::kSubscribeUser, std::to_string(i + 1) + "/" + std::to_string(areas.size()) +
                                                     " (" + Percent(i + 1, areas.size()) + "%)");
  }
  return true;
}

}  // namespace

// The old subscription count is taken here, for the drop line PutInPlace logs.
bool PackCreateUsers(PackState& s) {
  s.oldSubscriptions = SubscrCount();
  return UserPacker(s).Run();
}

}  // namespace korv
