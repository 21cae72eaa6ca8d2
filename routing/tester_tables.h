// The tester's "Routing Tables" listing: MAP-FIDO, MAP-UUCP and the domain routing table in words.
#pragma once
#include <string>
#include <vector>

namespace korv::tester {

std::vector<std::string> MapFidoListing();
std::vector<std::string> MapUucpListing();
std::vector<std::string> DomainRouteListing();

// The three listings in a pick list to browse; any exit closes it.
void RoutingTablesShow();

}  // namespace korv::tester
