// The rapid delete: the record numbers of the tagged areas as ranges, one pass over all
// users to clear their subscriptions, then the areas marked deleted.
#include <algorithm>
#include <cmath>
#include <optional>

#include "confedit/area_delete.h"
#include "platform/memory.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/frames.h"
#include "ui/keyhelp.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

// Equals kMaxRanges (1200) ranges of two 16-bit numbers, 4 bytes each.
constexpr uint32_t kRangeSetBytes = 4800;
// A colour role defined by RapidDelete for the mark of the running phase and restored to its
// former attribute afterwards.
constexpr uint8_t kRunningRole = 20;
constexpr int kBoxColumn = 10, kBoxRow = 10;

// Ranges that touch are joined; a joined range is replaced by the last one and looked at again.
void JoinTouching(std::vector<AreaRangeSet::Range>& ranges) {
  // Example: [{5,7},{8,9},{1,4}]. At i=0, {8,9} joins to give {5,9}, and {1,4} moves into its
  // slot. That same slot is checked again and joins to give {1,9}, leaving one range. The uint32
  // sums keep 65535+1 from wrapping.
  for (size_t i = 0; i < ranges.size(); ++i) {
    for (size_t j = i + 1; j < ranges.size();) {
      AreaRangeSet::Range& a = ranges[i];
      const AreaRangeSet::Range b = ranges[j];
      bool merged = false;
      if (uint32_t(a.high) + 1 == b.low) a.high = b.high, merged = true;
      else if (uint32_t(b.high) + 1 == a.low) a.low = b.low, merged = true;
      if (!merged) {
        ++j;
        continue;
      }
      ranges[j] = ranges.back();
      ranges.pop_back();
    }
  }
}

// The phase marks and the "done/total (p%)" text of one row of the progress box.
class PhaseRow {
 public:
  // Construction writes the running mark and the destructor overwrites it in the item colour, so
  // leaving a scope marks the phase done.
  PhaseRow(int row, uint32_t total) : row_(row), total_(total) {
    WriteAtColour(kBoxColumn + 3, row_, kRunningRole, "\xFE");
  }
  void Step(uint32_t done) {
    // An empty phase shows 100%. Example: 1 of 3 rounds to 33. The screen is flushed only when the
    // percentage changes, so at most 101 flushes per phase.
    const int p = total_ == 0 ? 100 : int(std::lround(double(done) * 100.0 / double(total_)));
    WriteAtColour(40, row_, role::kItem, std::to_string(done) + "/" + std::to_string(total_) + " (" + std::to_string(p) + "%)");
    if (p != shown_) ScreenFlush(), shown_ = p;
  }
  ~PhaseRow() { WriteAtColour(kBoxColumn + 3, row_, role::kItem, "\xFB"); }

 private:
  int row_;
  uint32_t total_;
  int shown_ = -1;
};

std::vector<bool> AsMembers(const AreaRangeSet& set) {
  // One flag per possible record number gives a constant-time membership test per subscription
  // entry. The uint32 counter lets a range ending at 65535 finish.
  std::vector<bool> member(65536, false);
  for (const AreaRangeSet::Range& r : set.Ranges())
    for (uint32_t n = r.low; n <= r.high; ++n) member[n] = true;
  return member;
}

// Visits every user once and clears each subscription entry whose area is in the set. A
// subscription record is written back only when one of its entries changed.
void UnsubscribeWithUsers(const AreaRangeSet& set) {
  const std::vector<bool> member = AsMembers(set);
  const uint32_t count = UserCount();
  PhaseRow row(kBoxRow + 3, count);
  for (uint32_t u = 1; u <= count; ++u) {
    UserRecord user;
    UserRead(u, user);
    ChainWalk walk(user.Word(user::FirstSubscription));
    SubscriptionRecord rec;
    for (uint16_t nr; walk.Step(nr, rec);) {
      bool changed = false;
      for (int i = 1; i <= subscr::kEntries; ++i)
        if (rec.Entry(i) != kNilRecord && member[rec.Entry(i)]) rec.SetEntry(i, kNilRecord), changed = true;
      if (changed) SubscrWrite(nr, rec);
    }
    row.Step(u);
  }
}

void MarkDeleted(const AreaRangeSet& set, bool deleteFiles) {
  std::optional<BaseFileGuard> guard;
  if (deleteFiles) guard.emplace();
  DeleteProblems problems;
  {
    PhaseRow row(kBoxRow + 4, set.Total());
    uint32_t done = 0;
    for (const AreaRangeSet::Range& r : set.Ranges())
      for (uint32_t n = r.low; n <= r.high; ++n) {
        problems.Add(AreaMarkDeleted(uint16_t(n), guard ? &*guard : nullptr));
        row.Step(++done);
      }
  }
  problems.Show();
}

// Takes the tagged areas into the set, in list order, until one does not fit.
void CollectTagged(AreaRangeSet& set, const AreaKeyMap& keys) {
  WaitBoxOpen("Initializing for rapid delete...");
  std::vector<uint16_t> taken;
  for (uint16_t key : ListTaggedKeys()) {
    if (!set.Add(keys.Nr(key))) break;
    taken.push_back(key);
  }
  ListDeleteKeys(taken);
  AreaRestore();
}

}  // namespace

// Extends a range that begins at n+1 or ends at n-1, and otherwise opens a single-number range.
// Example: {10,10} and {12,12} plus 11 becomes {10,10} and {11,12}; that pair touches but stays
// apart until Tidy runs. A Tidy every 50 new ranges, or when the set is full, can free room.
bool AreaRangeSet::Add(uint16_t n) {
  for (Range& r : ranges_)
    if (uint32_t(r.low) == uint32_t(n) + 1) return r.low = n, true;
  for (Range& r : ranges_)
    if (uint32_t(r.high) + 1 == n) return r.high = n, true;
  if (--countdown_ == 0 || ranges_.size() == kMaxRanges) Tidy();
  if (ranges_.size() == kMaxRanges) return false;
  ranges_.push_back({n, n});
  return true;
}

void AreaRangeSet::Tidy() {
  countdown_ = 50;
  JoinTouching(ranges_);
}

uint32_t AreaRangeSet::Total() const {
  uint32_t total = 0;
  // Summed in 32 bits, so a range from 0 to 65535 counts 65536.
  for (const Range& r : ranges_) total += uint32_t(r.high) - r.low + 1;
  return total;
}

bool RapidDelete(bool deleteFiles, const AreaKeyMap& keys) {
  // With too little memory it returns false before anything changes. AreaList::DeleteTagged then
  // deletes the tagged areas one by one.
  if (FreeMemoryBytes() < kRangeSetBytes) {
    MessageShowTwo("Not enough memory for optimized deletion method", "Old and slow deletion method will be used instead");
    return false;
  }
  AreaRangeSet set;
  CollectTagged(set, keys);
  KeyHelpSave();
  KeyHelpShow(" Please wait...");
  AreaSave(kBoxColumn, kBoxRow, 60, 6);
  BoxOpen(role::kFrameActive, frame::kDouble, kBoxColumn, kBoxRow, 60, 6);
  WriteAt(kBoxColumn + 2, kBoxRow + 1, "Rapid Delete progress");
  WriteAt(kBoxColumn + 2, kBoxRow + 3, "[ ] Unsubscribe with users");
  WriteAt(kBoxColumn + 2, kBoxRow + 4, "[ ] Mark areas as deleted");
  const uint8_t before = ColourAttributeOf(kRunningRole);
  ColourDefine(kRunningRole, ScreenIsColour() ? 159 : 135);
  UnsubscribeWithUsers(set);
  MarkDeleted(set, deleteFiles);
  ColourDefine(kRunningRole, before);
  AreaRestore();
  KeyHelpRestore();
  return true;
}

}  // namespace korv::confedit
