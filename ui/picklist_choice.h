// What the editors' pick lists share: the items a key acts on, and the information row an
// empty list shows while it runs.
#pragma once
#include <string_view>
#include <vector>

#include "ui/picklist.h"

namespace korv {

// The tagged keys of the current list, or its current item when none is tagged.
inline std::vector<uint16_t> ListChosenKeys(uint16_t current) {
  std::vector<uint16_t> keys = ListTaggedKeys();
  if (keys.empty() && current < kListInfoKeys) keys.push_back(current);
  return keys;
}

// Runs the current list, with the information row while it is empty; returns the current key.
inline uint16_t ListRunWithInfoRow(std::string_view emptyText, bool noTagging, const KeySet& exitKeys,
                                   uint16_t infoKey = kListInfoKeys) {
  const bool empty = ListCount() == 0;
  if (empty) ListAdd(emptyText, infoKey, kListLast);
  const uint16_t current = ListRun(noTagging, exitKeys);
  if (empty) ListDelete(infoKey);
  return current;
}

}  // namespace korv
