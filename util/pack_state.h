// What the steps of the database pack share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/pack_window.h"

namespace korv {

struct PackState {
  std::string dir;  // the system directory, ending in a separator
  bool noSort = false;
  PackWindow* window = nullptr;
  int areaSlot = 0, userSlot = 0, subscrSlot = 0, listSlot = 0;  // the work files

  // One entry per area kept, in the new order: the old record number and the echo tag.
  std::vector<uint16_t> order;
  std::vector<std::string> keys;
  std::vector<uint16_t> newNumber;  // by old number; NIL when the area is gone

  uint32_t oldAreas = 0, oldUsers = 0, oldSubscriptions = 0, oldLists = 0;
  uint32_t newUsers = 0, newLists = 0;
};

// Each step returns false when it failed or Esc aborted it (its mark then shows why).
bool PackReadAreas(PackState& s);
bool PackRemoveDeleted(PackState& s);
bool PackSortAreas(PackState& s);
bool PackCreateAreas(PackState& s);
bool PackCreateUsers(PackState& s);
bool PackLists(PackState& s);

// The positions of entries after sorting ascending by selection, exchanging the smallest into
// each place in turn (equal keys: the earlier one counts as smaller).
std::vector<size_t> SelectionSortOrder(const std::vector<std::string>& keys);

}  // namespace korv
