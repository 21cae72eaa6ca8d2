// Deleting areas: one at a time together with its subscriptions, and the rapid delete, which
// clears the subscriptions of many areas in one pass over the users.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "confedit/area_delete_files.h"
#include "confedit/area_edit_keys.h"
#include "tdb/database_records.h"

namespace korv::confedit {

// The reasons files were kept during one deletion; a batch shows them in one box at its end.
class DeleteProblems {
 public:
  void Add(const std::string& text) {
    if (!text.empty()) texts_.push_back(text);
  }
  // One message box: the first reason and, for more, how many others the log holds.
  void Show() const;

 private:
  std::vector<std::string> texts_;
};

// "Also delete the Message Base files ?", which must be answered: Esc asks again.
bool AskDeleteFiles();

// Every subscriber loses the area, then the area is marked deleted as AreaMarkDeleted does.
// Returns why the files were kept, or an empty text.
std::string AreaDelete(uint16_t nr, BaseFileGuard* files);
// The base files when a guard is given, the subscriber chain head set to none, the status deleted.
std::string AreaMarkDeleted(uint16_t nr, BaseFileGuard* files);

// Record numbers kept as ranges of consecutive numbers, so a block of tagged areas costs one.
class AreaRangeSet {
 public:
  static constexpr size_t kMaxRanges = 1200;
  struct Range {
    uint16_t low, high;
  };
  // False when the set is full and the number fits no range.
  bool Add(uint16_t n);
  const std::vector<Range>& Ranges() const { return ranges_; }
  uint32_t Total() const;

 private:
  void Tidy();
  std::vector<Range> ranges_;
  int countdown_ = 50;
};

// Deletes the tagged areas of the current list that fit the range set and removes them from
// the list; those that do not fit stay tagged. False when it did not run.
bool RapidDelete(bool deleteFiles, const AreaKeyMap& keys);

}  // namespace korv::confedit
