/*
 * Keeps the stack of pick lists and the calls that fill, sort, query and change the top one, the
 * current list, by the caller's keys. Items are added one at a time (first, last or in sorted
 * place) or in bulk. Each add is refused and counted while free memory is below a threshold, and
 * ListRun reports that count. Each change keeps the tagged count and the longest text length in
 * step with the items, because drawing and sideways scrolling read those fields. Deletions also
 * adjust top and cursorRow so the bar stays on an item.
 */
#include "ui/picklist.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/memory.h"
#include "ui/areas.h"
#include "ui/dialogs.h"
#include "ui/keyhelp.h"
#include "ui/picklist_state.h"
#include "ui/screen.h"
#include "core/text.h"

namespace korv {

namespace picklist {

namespace {

constexpr int kMaxItems = 65535;
constexpr int kBuckets = 28;

// The threshold in bytes; ListLowMemorySet replaces it.
uint32_t g_lowMemory = 4096;

std::vector<std::unique_ptr<List>>& Stack() {
  // Lists are held by unique_ptr, so pointers from Current and Below stay valid while the stack
  // vector grows.
  static std::vector<std::unique_ptr<List>> stack;
  return stack;
}

}  // namespace

bool IsInfo(uint16_t key) { return key >= kListInfoKeys; }

List* Current() { return Stack().empty() ? nullptr : Stack().back().get(); }
List* Below() { return Stack().size() < 2 ? nullptr : Stack()[Stack().size() - 2].get(); }

int Find(const List& l, uint16_t key) {
  for (int i = 0; i < l.Count(); ++i)
    if (l.items[static_cast<size_t>(i)].key == key) return i;
  return -1;
}

void LongestRecompute(List& l) {
  l.longest = 0;
  for (const Item& item : l.items) l.longest = std::max(l.longest, static_cast<int>(item.text.size()));
}

void ListStackClear() { Stack().clear(); }

namespace {

void Add(List* l, std::string_view text, uint16_t key, uint8_t mode) {
  // A full list or an unknown mode adds nothing and does not count as refused.
  if (!l || l->Count() >= kMaxItems || mode > kListSorted) return;
  if (FreeMemoryBytes() < g_lowMemory) {
    ++l->refused;
    return;
  }
  Item item{key, std::string(text.substr(0, kMaxText)), false};
  l->longest = std::max(l->longest, static_cast<int>(item.text.size()));
  auto at = mode == kListFirst ? l->items.begin() : l->items.end();
  if (mode == kListSorted)
    at = std::find_if(l->items.begin(), l->items.end(), [&](const Item& i) { return i.text >= item.text; });
  l->items.insert(at, std::move(item));
}

// Buckets by the first byte: up to "@", one per capital, the rest. In byte order.
int Bucket(const std::string& text) {
  // An empty text counts as first byte 0, so it goes in bucket 0.
  uint8_t first = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
  if (first <= 64) return 0;
  // 'A'..'Z' map to buckets 1..26 and bytes above 'Z' to bucket 27. Bucket order follows
  // first-byte order, so joining the sorted buckets gives full bytewise order.
  return first <= 90 ? first - 64 : kBuckets - 1;
}

bool StrictlyAscending(const std::vector<Item>& items) {
  // This uses >= so that equal neighbours count as unsorted; the sort is stable, so sorting them
  // changes nothing.
  return std::adjacent_find(items.begin(), items.end(),
                            [](const Item& a, const Item& b) { return a.text >= b.text; }) == items.end();
}

// Distributed by first byte, each bucket sorted, the buckets joined; the bar advances per
// bucket. Equal texts keep their order.
void SortWithProgress(List& l, int barColumn) {
  std::array<std::vector<Item>, kBuckets> buckets;
  for (Item& item : l.items) buckets[static_cast<size_t>(Bucket(item.text))].push_back(std::move(item));
  // This is read before clear(), because the moved-from items still count until then.
  const int32_t total = l.Count();
  l.items.clear();
  for (std::vector<Item>& bucket : buckets) {
    std::stable_sort(bucket.begin(), bucket.end(), [](const Item& a, const Item& b) { return a.text < b.text; });
    for (Item& item : bucket) l.items.push_back(std::move(item));
    // The bar is updated once per bucket, 28 times in all, with the number of items joined so far.
    ProgressShow(barColumn, l.Count(), total);
  }
}

}  // namespace

}  // namespace picklist

using picklist::Item;
using picklist::List;

void ListCreate(int column, int row, int largestWidth, int largestHeight, uint8_t placement,
                std::string_view title, uint16_t topic) {
  auto l = std::make_unique<List>();
  l->requestedColumn = column;
  l->requestedRow = row;
  l->largestWidth = std::max(largestWidth, 4);
  l->largestHeight = std::max(largestHeight, 5);
  l->placement = placement;
  l->title = std::string(title);
  l->topic = topic;
  picklist::Stack().push_back(std::move(l));
}

void ListAdd(std::string_view text, uint16_t key, uint8_t mode) { picklist::Add(picklist::Current(), text, key, mode); }
void ListAddAll(const std::vector<std::pair<std::string, uint16_t>>& items) {
  List* l = picklist::Current();
  if (!l) return;
  constexpr size_t kBetweenLooks = 1024;
  bool low = false;
  for (size_t i = 0; i < items.size() && l->Count() < picklist::kMaxItems; ++i) {
    // Memory is checked at items 0, 1024, 2048, and so on. A low reading refuses every item until
    // the next check, which can let items through again.
    if (i % kBetweenLooks == 0) low = FreeMemoryBytes() < picklist::g_lowMemory;
    if (low) {
      ++l->refused;
      continue;
    }
    // Bulk items are always appended, with no sorted placement.
    l->items.push_back({items[i].second, items[i].first.substr(0, kMaxText), false});
    l->longest = std::max(l->longest, static_cast<int>(l->items.back().text.size()));
  }
}

void ListAddBelow(std::string_view text, uint16_t key, uint8_t mode) { picklist::Add(picklist::Below(), text, key, mode); }
void ListLowMemorySet(uint32_t bytes) { picklist::g_lowMemory = bytes; }

void ListSort() {
  List* l = picklist::Current();
  // A list already strictly ascending skips both the sort and the wait box.
  if (!l || picklist::StrictlyAscending(l->items)) return;
  const std::string text = "Sorting... " + std::string(10, '\xB0') + " (0%)  ";
  int boxColumn = (ScreenColumns() - static_cast<int>(text.size()) - 6) / 2 + 1;
  WaitBoxOpen(text);
  KeyHelpSave();
  KeyHelpShow(" Please wait...");
  // 11 is the length of "Sorting... ", so the bar starts where the ten filler characters of the
  // text begin.
  picklist::SortWithProgress(*l, boxColumn + 3 + 11);
  KeyHelpRestore();
  // This removes the wait box opened above.
  AreaRestore();
}

void ListClose() {
  List* l = picklist::Current();
  if (!l) return;
  WaitBoxOpen("Destroying list, please wait...");
  l->items.clear();
  // The first restore removes the wait box just opened; the second, only for a list that was
  // shown, removes the list window.
  AreaRestore();
  if (l->shown) AreaRestore();
  picklist::Stack().pop_back();
}

bool ListHasKeyBelow(uint16_t key) {
  const List* below = picklist::Below();
  return below && picklist::Find(*below, key) >= 0;
}

namespace {

Item* Keyed(uint16_t key) {
  List* l = picklist::Current();
  int at = l ? picklist::Find(*l, key) : -1;
  // The pointer into items is invalid after any insert or erase in that list.
  return at < 0 ? nullptr : &l->items[static_cast<size_t>(at)];
}

}  // namespace

std::string ListText(uint16_t key) {
  const Item* item = Keyed(key);
  return item ? item->text : std::string();
}

void ListTextSet(uint16_t key, std::string_view text) {
  Item* item = Keyed(key);
  if (!item) return;
  item->text = std::string(text.substr(0, kMaxText));
  // The new text may be shorter than the old longest one, so the longest length is computed again
  // from all items.
  picklist::LongestRecompute(*picklist::Current());
}

void ListUntag(uint16_t key) {
  Item* item = Keyed(key);
  if (!item || !item->tagged) return;
  item->tagged = false;
  --picklist::Current()->tagged;
}

void ListDelete(uint16_t key) {
  List* l = picklist::Current();
  int at = l ? picklist::Find(*l, key) : -1;
  if (at < 0) return;
  int oldCount = l->Count();
  const Item& item = l->items[static_cast<size_t>(at)];
  // This is read before the erase; a full recount is needed only when the removed item may have
  // been the longest.
  bool wasLongest = static_cast<int>(item.text.size()) == l->longest;
  if (item.tagged) --l->tagged;
  l->items.erase(l->items.begin() + at);
  // Keep the cursor on the same item where it can.
  if (at + 1 < l->cursorRow + l->top) {
    if (l->top > 0) --l->top;
    else if (l->cursorRow > 1) --l->cursorRow;
  } else if (oldCount - (l->window.height - 3) < l->top && l->top > 0) {
    --l->top;
    ++l->cursorRow;
  }
  // If the bar now lies past the last item, it steps back one.
  if (l->Count() < l->cursorRow + l->top && l->cursorRow > 1) {
    if (l->top > 0) --l->top;
    else --l->cursorRow;
  }
  if (wasLongest) picklist::LongestRecompute(*l);
}

bool ListGoto(uint16_t key) {
  List* l = picklist::Current();
  int at = l ? picklist::Find(*l, key) : -1;
  if (at < 0) return false;
  // The rows come from the window the list would now be laid out in.
  int rows = picklist::Layout(*l).height - 4;
  l->top = 0;
  l->cursorRow = 1;
  for (int step = 0; step < at; ++step) {
    // The bar moves down to mid-window, then the list scrolls, unless it is already at its end.
    // With 10 rows, item 20 of 50: four steps take cursorRow to 5, sixteen take top to 16, and 16
    // + 5 - 1 = 20.
    if (l->cursorRow < rows / 2 || l->top + rows >= l->Count()) ++l->cursorRow;
    else ++l->top;
  }
  return true;
}

int ListCount() {
  const List* l = picklist::Current();
  return l ? l->Count() : 0;
}

int ListTaggedCount() {
  const List* l = picklist::Current();
  return l ? l->tagged : 0;
}

uint16_t ListTagged(int n) {
  const List* l = picklist::Current();
  if (!l || n < 1) return 0;
  for (const Item& item : l->items)
    if (item.tagged && --n == 0) return item.key;
  return 0;
}

std::vector<uint16_t> ListTaggedKeys() {
  std::vector<uint16_t> keys;
  if (const List* l = picklist::Current())
    for (const Item& item : l->items)
      if (item.tagged) keys.push_back(item.key);
  return keys;
}

void ListDeleteKeys(const std::vector<uint16_t>& keys) {
  List* l = picklist::Current();
  if (!l || keys.empty()) return;
  // A flag for each of the 65536 keys makes each item's check constant time. Repeated keys in the
  // argument are harmless, and every item sharing a listed key is removed.
  std::vector<bool> gone(65536, false);
  for (uint16_t k : keys) gone[k] = true;
  const size_t cursor = static_cast<size_t>(std::max(0, l->Cursor()));
  int keptBeforeCursor = 0;
  std::vector<Item> items;
  items.reserve(l->items.size());
  for (size_t i = 0; i < l->items.size(); ++i) {
    if (gone[l->items[i].key]) continue;
    // The count of kept items before the cursor is the new index of the cursor's item, or of the
    // next kept one if it was removed.
    if (i < cursor) ++keptBeforeCursor;
    items.push_back(std::move(l->items[i]));
  }
  l->items = std::move(items);
  l->tagged = static_cast<int>(std::count_if(l->items.begin(), l->items.end(), [](const Item& i) { return i.tagged; }));
  picklist::LongestRecompute(*l);
  // The index is clamped to the last item, with 0 for an empty list.
  const int at = std::max(0, std::min(keptBeforeCursor, l->Count() - 1));
  // The bar keeps its screen row where it can: cursorRow 4 with at 2 gives top 0 and cursorRow 3.
  l->top = std::max(0, at - (l->cursorRow - 1));
  l->cursorRow = at - l->top + 1;
}

void ListUntagAll() {
  List* l = picklist::Current();
  if (!l) return;
  for (Item& item : l->items) item.tagged = false;
  l->tagged = 0;
}

}  // namespace korv
