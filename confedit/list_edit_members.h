// The members of a mailing list: the dialog behind "Subscribers" and the member forms.
#pragma once
#include <cstdint>
#include <string>

#include "tdb/database_records.h"

namespace korv::confedit {

// The members of list headerNr; every change is written at once.
void MembersDialog(uint16_t headerNr);

// How a member is listed: who it is, then its access mark.
std::string MemberLine(const ListRecord& member);

// Runs the member form of the member's kind once; the record takes what was typed.
void MemberFormRun(ListRecord& member);

}  // namespace korv::confedit
