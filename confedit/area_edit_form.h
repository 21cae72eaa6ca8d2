// The area form, for editing an area and for creating one, and its dialogs.
#pragma once
#include <cstdint>

#include "tdb/database_sets.h"

namespace korv::confedit {

// Edits the area; true when its Fido name, Usenet name or groups changed.
bool AreaEdit(uint16_t nr);
// Creates an area in the groups; the new record number, or 0 when none was saved.
uint16_t AreaCreate(GroupSet groups);

// The list of the AKAs in a SEEN-BY set, with Ins and Del to change the set.
void SeenByDialog(AkaSet& set);
// An AKA as "zone:net/node.point@domain".
std::string AkaText(int aka);

}  // namespace korv::confedit
