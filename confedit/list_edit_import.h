// Member lists imported from text files into a mailing list.
#pragma once
#include <cstdint>
#include <string>

#include "tdb/database_records.h"

namespace korv::confedit {

// Asks for the file, then imports it; Esc imports nothing.
void ImportMembersDialog(uint16_t headerNr, ListKind kind);

// One member a line, each put at the head of the chain with the list's default access. From
// a line everything from the first ";" on goes, tabs become blanks, and an empty line is
// skipped. A Fido line is an address, a blank and the name; a UUCP line an e-mail address.
// Returns the members added; stops when the list server base is full.
uint32_t ImportMemberList(uint16_t headerNr, ListKind kind, const std::string& file);

}  // namespace korv::confedit
