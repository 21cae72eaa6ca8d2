// Which user of the user base takes mail for an address, by the domain patterns of the users and
// ROUTE.TDB.
#pragma once
#include <cstdint>
#include <string>

namespace korv {

struct DomainRoute {
  uint16_t user = 0;   // record number; 0: none
  uint16_t point = 0;  // from a P<point>. prefix in front of a plain pattern
};

// Looks the first or (after one of our own names) the second hop up; the address is rewritten
// as user@domain on the way.
DomainRoute LookupDomainRoute(std::string& address);

}  // namespace korv
