// List members in the setup text ("Member = fido, 2:280/1, "Name", full"), and how the members a
// text names meet the members a list has.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tdb/database_records.h"

namespace korv::confedit {

// A member record from its values: kind, what it is known by, access ("full" when left out).
// The reason when the values are no member, with the member form's rules.
std::string SetupMember(const std::vector<std::string>& values, ListRecord& member);

// How the members of a text meet a list's: the same member (all values equal) stays; one of the
// same kind and address changes in place; the others go, and the text's others come.
struct MemberMatch {
  std::vector<std::pair<uint16_t, ListRecord>> changed;  // record number, the member as it is to be
  std::vector<uint16_t> removed;
  std::vector<ListRecord> added;  // in the text's order
};
MemberMatch MatchMembers(const std::vector<std::pair<uint16_t, ListRecord>>& existing,
                         const std::vector<ListRecord>& wanted);

}  // namespace korv::confedit
