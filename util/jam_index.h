// INDEX of a JAM area: its index rebuilt from the headers, written as a complete new file and
// put in place through the base's intent file, under the base's lock. RENUMJAM shares the parts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/base_rewrite.h"
#include "msgbase/jam_area.h"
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

// Every message of the header file, in file order; false (reported) when the file could not be
// read to its end.
bool JamReadIndexEntries(const JamBase& b, std::vector<JamIndexEntry>& out);
// The base opened for a rewrite: locked from the open to the close. A lost index file is created
// first, since both rewrites build the index anew.
bool JamOpenExclusive(JamBase& b, const AreaRecord& area, const std::string& name);
// The swap of a rewrite; false (logged) when it failed.
bool JamPutInPlace(BaseRewrite& rewrite, const std::string& area);

bool JamIndex(const AreaRecord& area, Progress& progress);

}  // namespace korv::util
