// The user form, for editing a user and for creating one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tdb/database_records.h"

namespace korv::confedit {

// Edits user nr and writes it; true when its line in the user list may have changed.
bool UserEdit(uint16_t nr);
// Asks for the system type and creates the user; its record number, or 0 when none was made.
uint16_t UserCreate();

// The user's line in the user list.
std::string UserListLine(const UserRecord& user);

// The compression choices of a Fido style user, the chosen one in capitals; 8 is never offered.
std::string CompressionText(uint8_t chosen);
uint8_t NextCompression(uint8_t value);

// Why a domain address cannot be taken (never "@" first; the first domain never "." first);
// empty when it can.
std::string DomainAddressProblem(std::string_view value, bool first);

}  // namespace korv::confedit
