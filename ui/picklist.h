// Pick lists: scrolling, resizable lists of up to 65535 items, each with a 16-bit key of the
// caller's, with type-ahead search, sideways scrolling, tagging (F5, F6, F7) and sorting.
// Lists nest on a stack; the top one is the current one. Keys 65000-65535 are information
// rows ("<no areas configured>"): shown in their own colour, never chosen or tagged.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/keyset.h"

namespace korv {

inline constexpr uint16_t kListInfoKeys = 65000;  // from here on: information rows
inline constexpr uint16_t kListNone = 65535;      // ListRun on a list without items

// Placement: which corner of the window the requested point is (0 and 1: the top left).
inline constexpr uint8_t kListTopLeft = 0, kListTopRight = 2, kListBottomLeft = 3, kListBottomRight = 4;

// How ListAdd places an item: first, last, or before the first item whose text is not
// smaller (bytewise). Other modes add nothing.
inline constexpr uint8_t kListFirst = 0, kListLast = 1, kListSorted = 2;

// Largest width and height are raised to at least 4 and 5.
void ListCreate(int column, int row, int largestWidth, int largestHeight, uint8_t placement,
                std::string_view title, uint16_t topic);
void ListAdd(std::string_view text, uint16_t key, uint8_t mode);
// Appends many items in their order. The host's free memory is read once per 1024 items
// rather than once per item, which is what makes filling a list of thousands quick.
void ListAddAll(const std::vector<std::pair<std::string, uint16_t>>& items);
// Adds to the list just below the current one.
void ListAddBelow(std::string_view text, uint16_t key, uint8_t mode);
// Items are refused while free memory is below this many bytes (4096 unless set).
void ListLowMemorySet(uint32_t bytes);
// By text, bytewise, so lower case comes after all capitals; equal texts keep their order.
void ListSort();

// Shows the list and lets the user move and choose until Enter (not on an information row),
// Esc or a key of the exit set; KeyCurrentCode tells which. Returns the current item's key.
// Without tagging, F5-F7 only end the run when they are in the exit set.
uint16_t ListRun(bool noTagging, const KeySet& exitKeys);
// Restores the screen under the list and pops it.
void ListClose();

// Queries and changes of the current list by key; a missing key changes nothing and reads
// as 0, false or an empty text.
bool ListHasKeyBelow(uint16_t key);
std::string ListText(uint16_t key);
void ListTextSet(uint16_t key, std::string_view text);
void ListDelete(uint16_t key);
void ListUntag(uint16_t key);
// Makes the item current, near the middle of the window.
bool ListGoto(uint16_t key);
int ListCount();
int ListTaggedCount();
// The key of the n-th tagged item (from 1) in list order; 0 when there is none.
uint16_t ListTagged(int n);
// Every tagged key in list order, in one pass (ListTagged(n) walks the list each time).
std::vector<uint16_t> ListTaggedKeys();
// Deletes the items of all these keys in one pass; the cursor stays on the item it was on,
// or moves to the next one left.
void ListDeleteKeys(const std::vector<uint16_t>& keys);
void ListUntagAll();

}  // namespace korv
