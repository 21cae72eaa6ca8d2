// The in-memory index of mailing list names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tdb/database_records.h"
#include "tdb/recfile.h"

namespace korv {

inline constexpr size_t kMaxIndexedLists = 200;

// Indexes every list definition that is not deleted, in record order (the first 200).
void ListIndexBuild();

// The record numbers of the indexed lists, in index order.
std::vector<uint16_t> ListIndexRecords();

struct FoundList {
  uint16_t recordNr = kNilRecord;
  ListRecord record;
};

// The active list of this name (any letter case); name becomes the stored spelling.
bool ListFindByName(std::string& name, FoundList& found);

}  // namespace korv
