// Pack steps 1 to 4: the area table, removing deleted areas, sorting, the new area base.
#include <cmath>

#include "platform/memory.h"
#include "tdb/database.h"
#include "util/pack_state.h"
#include "tdb/recfile.h"

namespace korv {

namespace {

// An empty total (n = 0) counts as 100%. Example: Percent(1, 3) is lround(33.3) = "33".
std::string Percent(uint64_t i, uint64_t n) {
  return std::to_string(n ? std::lround(100.0 * double(i) / double(n)) : 100);
}

// Example: Progress(25, 200) gives "25/200 (13%)", since lround rounds 12.5 up.
std::string Progress(uint64_t i, uint64_t n) {
  return std::to_string(i) + "/" + std::to_string(n) + " (" + Percent(i, n) + "%)";
}

// A tree over the positions that answers "first smallest key from position i on" in log n.
class MinTree {
 public:
  // size_ becomes the smallest power of two not below the count (1 for zero or one key). Leaf
  // size_ + i holds position i, unused leaves hold kNone, and inner nodes are built bottom up.
  explicit MinTree(const std::vector<std::string>& keys) : keys_(keys), size_(1) {
    while (size_ < keys.size()) size_ *= 2;
    slot_.assign(keys.size(), 0);
    for (size_t i = 0; i < keys.size(); ++i) slot_[i] = i;
    tree_.assign(2 * size_, kNone);
    for (size_t i = 0; i < keys.size(); ++i) tree_[size_ + i] = i;
    // With size_ 1 the loop does not run, because n starts at 0.
    for (size_t n = size_ - 1; n >= 1; --n) tree_[n] = Better(tree_[2 * n], tree_[2 * n + 1]);
  }
  // The position of the first smallest key in [from, end).
  size_t FirstMinimum(size_t from) const {
    size_t best = kNone;
    // Iterative half-open range query over the leaves from + size_ up to 2 * size_. Empty leaves
    // are kNone, which Better ignores. An empty range returns kNone.
    for (size_t lo = from + size_, hi = 2 * size_ - 1 + 1; lo < hi; lo >>= 1, hi >>= 1) {
      if (lo & 1) best = Better(best, tree_[lo++]);
      if (hi & 1) best = Better(tree_[--hi], best);
    }
    return best;
  }
  // Exchanges the entries at two positions.
  void Swap(size_t a, size_t b) {
    std::swap(slot_[a], slot_[b]);
    Set(a);
    Set(b);
  }
  size_t At(size_t pos) const { return slot_[pos]; }

 private:
  // Marks empty leaves and an empty query result.
  static constexpr size_t kNone = ~size_t{0};
  // Positions are compared by the key at them; on equal keys the lower position wins.
  size_t Better(size_t a, size_t b) const {
    if (a == kNone) return b;
    if (b == kNone) return a;
    // Compares the keys of the entries now standing at the two positions, not the positions'
    // original keys.
    int c = keys_[slot_[a]].compare(keys_[slot_[b]]);
    return c < 0 || (c == 0 && a < b) ? a : b;
  }
  // The entry at pos has changed, so its leaf is rewritten and every ancestor recomputed up to the
  // root.
  void Set(size_t pos) {
    size_t n = size_ + pos;
    tree_[n] = pos;
    for (n /= 2; n >= 1; n /= 2) tree_[n] = Better(tree_[2 * n], tree_[2 * n + 1]);
  }
  const std::vector<std::string>& keys_;
  size_t size_;
  std::vector<size_t> slot_;  // entry standing at each position
  std::vector<size_t> tree_;  // leaves are positions
};

// Marks the step failed and returns false, so a step can end with return Fail(...).
bool Fail(PackState& s, PackStep step) {
  s.window->Mark(step, kMarkFailed);
  return false;
}

}  // namespace

// Each place i takes the first minimum of [i, end), found in log n, which makes the whole sort O(n
// log n). The last place needs no step. order[i] is the original index of the entry at place i.
// Example: keys {"B","A","B"}. At i = 0 the minimum is at 1, giving entries {1,0,2}. At i = 1,
// positions 1 and 2 both hold "B" and the lower position wins, so there is no swap. The result is
// {1,0,2}.
std::vector<size_t> SelectionSortOrder(const std::vector<std::string>& keys) {
  MinTree tree(keys);
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    size_t m = tree.FirstMinimum(i);
    if (m != i) tree.Swap(i, m);
  }
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = tree.At(i);
  return order;
}

// Fills order and keys by record, index i - 1 for record i. A deleted area gets NIL and an empty
// key, so the two vectors stay aligned. Esc is checked before every record.
bool PackReadAreas(PackState& s) {
  PackWindow& w = *s.window;
  w.Mark(PackStep::kReadAreas, kMarkRunning);
  s.oldAreas = AreaCount();
  AreaRecord rec;
  for (uint32_t i = 1; i <= s.oldAreas; ++i) {
    if (w.Aborted()) return Fail(s, PackStep::kReadAreas);
    AreaRead(i, rec);
    bool deleted = rec.Byte(area::Deleted) != 0;
    s.order.push_back(deleted ? kNilRecord : uint16_t(i));
    s.keys.push_back(deleted ? std::string() : rec.Text(area::FidoName));
    if (i % 25 == 0) w.Status(PackStep::kReadAreas, Progress(i, s.oldAreas));
  }
  w.Status(PackStep::kReadAreas, std::to_string(s.oldAreas) + " records, " +
                                     std::to_string(FreeMemoryBytes() / 1024) + "Kb free");
  w.Mark(PackStep::kReadAreas, kMarkDone);
  return true;
}

// Drops the NIL entries from both vectors together, moving the keys out. This step cannot fail.
bool PackRemoveDeleted(PackState& s) {
  PackWindow& w = *s.window;
  w.Mark(PackStep::kRemoveDeleted, kMarkRunning);
  std::vector<uint16_t> order;
  std::vector<std::string> keys;
  for (size_t i = 0; i < s.order.size(); ++i) {
    if (s.order[i] == kNilRecord) continue;
    order.push_back(s.order[i]);
    keys.push_back(std::move(s.keys[i]));
  }
  w.Status(PackStep::kRemoveDeleted,
           "Deleted " + std::to_string(s.order.size() - order.size()) + ", keeping " + std::to_string(order.size()));
  s.order = std::move(order);
  s.keys = std::move(keys);
  w.Mark(PackStep::kRemoveDeleted, kMarkDone);
  return true;
}

// Only strictly ascending keys count as sorted; two equal neighbours still trigger a sort.
bool PackSortAreas(PackState& s) {
  PackWindow& w = *s.window;
  if (s.noSort) {
    w.Mark(PackStep::kSort, kMarkSkipped);
    w.Status(PackStep::kSort, "Skipping on request");
    return true;
  }
  w.Mark(PackStep::kSort, kMarkRunning);
  bool sorted = true;
  for (size_t i = 1; i < s.keys.size() && sorted; ++i) sorted = s.keys[i - 1] < s.keys[i];
  if (s.keys.empty() || sorted) {
    w.Status(PackStep::kSort, s.keys.empty() ? "No work" : "Already sorted");
  } else {
    // Esc is checked once here, because the sort itself cannot be interrupted.
    if (w.Aborted()) return Fail(s, PackStep::kSort);
    std::vector<size_t> order = SelectionSortOrder(s.keys);
    std::vector<uint16_t> numbers;
    std::vector<std::string> keys;
    // The sort returns indices into the old vectors; both vectors are rebuilt in that order.
    for (size_t i : order) {
      numbers.push_back(s.order[i]);
      keys.push_back(std::move(s.keys[i]));
    }
    s.order = std::move(numbers);
    s.keys = std::move(keys);
    w.Status(PackStep::kSort, Progress(s.order.size(), s.order.size()));
  }
  w.Mark(PackStep::kSort, kMarkDone);
  return true;
}

// New area i + 1 is old record order[i]. Its chain head is cleared, since step 5 rebuilds the
// chains. newNumber is indexed by old record number: slot 0 is unused and gone areas stay NIL.
// Example: order {3,1} gives newNumber[3] = 1 and newNumber[1] = 2.
bool PackCreateAreas(PackState& s) {
  PackWindow& w = *s.window;
  w.Mark(PackStep::kCreateAreas, kMarkRunning);
  s.newNumber.assign(size_t(s.oldAreas) + 1, kNilRecord);
  AreaRecord rec;
  for (size_t i = 0; i < s.order.size(); ++i) {
    if (w.Aborted()) return Fail(s, PackStep::kCreateAreas);
    AreaRead(s.order[i], rec);
    rec.SetWord(area::FirstSubscription, kNilRecord);
    if (!RecWrite(s.areaSlot, uint32_t(i + 1), rec.Span())) return Fail(s, PackStep::kCreateAreas);
    s.newNumber[s.order[i]] = uint16_t(i + 1);
    if ((i + 1) % 25 == 0) w.Status(PackStep::kCreateAreas, Percent(i + 1, s.order.size()) + "%");
  }
  w.Status(PackStep::kCreateAreas, "100%");
  w.Mark(PackStep::kCreateAreas, kMarkDone);
  return true;
}

}  // namespace korv
