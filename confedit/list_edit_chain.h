// The member chain of a mailing list: walked with a cap, members put at its head, unlinked,
// changed all at once, and a list deleted with all its members.
#pragma once
#include <cstdint>
#include <vector>

#include "tdb/database_chain.h"
#include "tdb/database_records.h"

namespace korv::confedit {

// "Integrity error in List Server Database!" when the walk was broken.
void ReportBrokenChain(const MemberWalk& walk);

// Appends the member and links it in front of the list's first member; the new record number,
// or NIL when the base is full (nothing changed then).
uint16_t MemberAddAtHead(uint16_t headerNr, ListRecord& member);
// The predecessor takes the member's link; the member is left unlinked and marked deleted.
bool MemberUnlink(uint16_t headerNr, uint16_t memberNr);
// Every member of the list gets this access.
void MembersSetAccess(uint16_t headerNr, uint8_t access);
// The definition and every member of its chain marked deleted.
void MailingListDelete(uint16_t headerNr);

}  // namespace korv::confedit
