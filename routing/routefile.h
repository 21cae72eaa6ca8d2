// Building the routing tables from the user base and ROUTE.TDB.
#pragma once
#include <string>

#include "platform/clock.h"

namespace korv {

// Empties the tables, then builds them from the user base (open, with its address index read)
// and from ROUTE.TDB in the system directory, judging SCHEDULE sections by the local time now.
// Every problem of the file is logged; none stops the build.
void InitRoutingTable();
// The same, with SCHEDULE sections judged at the time given.
void InitRoutingTableAt(const LocalTime& now);
// The routing file of the system directory, as stored (DOS or host form).
std::string RouteFileName();

}  // namespace korv
