// Lookup maps for the lists e-mail routing walks (MAP-UUCP, SAVE, BOUNCE): each gives the
// entry the walk in list order would find, without visiting every entry.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// Builds the maps from the finished tables (after ROUTE.TDB has been read).
void BuildMailIndexes();

// The MAP-UUCP entries that could fit user U at domain D (both upper-cased), in list order.
std::vector<uint32_t> MapUucpCandidates(const std::string& upperUser, const std::string& upperDomain);
// The first SAVE entry (not SAVEFROM) whose pattern is the address; UINT32_MAX when none.
uint32_t FirstSaveFor(const std::string& upperAddress);
// The first BOUNCE entry (not BOUNCEFROM) whose pattern occurs in the address; UINT32_MAX when none.
uint32_t FirstBounceIn(const std::string& upperAddress);
// The SAVEFROM and BOUNCEFROM entries, by their places in their lists, in list order.
const std::vector<uint32_t>& SaveFromEntries();
const std::vector<uint32_t>& BounceFromEntries();

}  // namespace korv
