// The index of a JAM base rebuilt from its headers, and the renumbering of its messages to
// 1, 2, 3 ... with the last-read pointers moved along. Both write complete new files under work
// names and put them in place through the base's intent file, holding the base's lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tdb/database.h"
#include "util/progress.h"

namespace korv::util {

// One message of the header file, in file order.
struct JamIndexEntry {
  uint32_t number;
  bool deleted;
  uint32_t receiverCrc;
  uint32_t headerOffset;
};

struct JamIndexResult {
  bool ok = true;           // false: the base is damaged and keeps its index
  uint32_t baseNumber = 0;  // the first message's number
  std::string jdx;          // the new index file
  uint32_t indexed = 0;
};

// The index of the messages: the first one gives the base number, deleted ones get no record,
// gaps get missing-number records, and a message out of order is left out (with log lines).
JamIndexResult BuildJamIndex(const std::vector<JamIndexEntry>& messages, const std::string& areaName,
                             uint64_t jhrSize);

bool JamIndexArea(const AreaRecord& area, Progress& progress);
bool JamRenumberArea(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
