// The message bases of the system as the editor and the imports see them: the configured mail
// bases and the base of every area in use, relative paths taken from the system directory.
#pragma once
#include <cstdint>
#include <string>

#include "msgbase/base_identity.h"
#include "tdb/database_records.h"

namespace korv::confedit {

BaseOwners SystemBaseOwners();

// Why area nr (0 for a new one) may not have the base its record names, naming both sides;
// empty when it may, or when it names no base.
std::string AreaBaseRefusal(const BaseOwners& owners, const AreaRecord& area, uint32_t nr = 0);
// Area nr now uses the base its record names.
void AreaBaseClaim(BaseOwners& owners, const AreaRecord& area, uint32_t nr);

}  // namespace korv::confedit
