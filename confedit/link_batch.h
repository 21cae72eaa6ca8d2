// Subscriptions made by a bulk import. A link's chain grows by one area per area line, and
// adding each at once would walk the whole chain every time (20,000 areas: hours). The area's
// side is written at once; each user's new areas are appended in one walk by Flush, giving
// the same chain contents, in the same order, as adding them one by one.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tdb/database_chain.h"

namespace korv::confedit {

class LinkBatch {
 public:
  LinkBatch() = default;
  LinkBatch(const LinkBatch&) = delete;
  LinkBatch& operator=(const LinkBatch&) = delete;
  ~LinkBatch() { Flush(); }

  bool Connected(uint16_t areaNr, uint16_t userNr);
  // Done, AlreadyPresent, or Failed when the area's chain could not take the user.
  ChainResult Connect(uint16_t areaNr, uint16_t userNr);
  // Writes the users' sides; false when a chain was broken or a write failed.
  bool Flush();

 private:
  std::unordered_set<uint16_t>& AreasOf(uint16_t userNr);
  bool AppendToUser(uint16_t userNr, const std::vector<uint16_t>& areas);

  std::unordered_map<uint16_t, std::unordered_set<uint16_t>> areasOf_;  // read on first use
  std::map<uint16_t, std::vector<uint16_t>> pending_;                   // by user, in order
};

// Name lookups of one import (Fido or Usenet names): the area index built at its start, plus
// the areas it added.
class ImportAreaIndex {
 public:
  enum Names { kFido, kUsenet };
  explicit ImportAreaIndex(Names names = kFido);
  ~ImportAreaIndex();
  ImportAreaIndex(const ImportAreaIndex&) = delete;
  ImportAreaIndex& operator=(const ImportAreaIndex&) = delete;
  // NIL when no area has this Fido name.
  uint16_t Find(const std::string& tag) const;
  void Added(const std::string& tag, uint16_t areaNr) { added_.emplace(tag, areaNr); }

 private:
  Names names_;
  std::unordered_map<std::string, uint16_t> added_;
};

}  // namespace korv::confedit
