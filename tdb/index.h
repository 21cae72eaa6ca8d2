// In-memory indexes: areas by Fido or Usenet name, Fido links by address. Built from the open
// databases on demand, kept for a whole operation and freed explicitly.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/ftnaddress.h"

namespace korv {

// How the indexes talk to the operator: a message box and the please-wait box of a rebuild.
// Without hooks, messages go to the log.
struct IndexHooks {
  void (*message)(std::string_view text) = nullptr;
  void (*waitShow)(std::string_view text) = nullptr;
  void (*waitHide)() = nullptr;
};
void IndexSetHooks(const IndexHooks& hooks);

// The key of an area name: CRC-32 (start 0, not inverted) of the name cut or padded to 60.
uint32_t AreaNameKey(std::string_view name);

void ReadAreaBaseIndexTable();
void FreeAreaIndex();
// The first area in a group whose key matches and whose name is the name looked for; NIL when
// none, 0 when the index is not loaded.
uint16_t AreaByFidoName(std::string_view name);
uint16_t AreaByUsenetName(std::string_view name);
// The first record with this key (no name to compare); NIL when none, 0 without an index.
uint16_t GetareaBaseRecordNrByIndexValue_F(uint32_t key);
uint16_t GetareaBaseRecordNrByIndexValue_U(uint32_t key);
// Registers the area just appended (as the last record) under one key for both names.
void AreaIndexAdd(uint32_t key);

void ReadUserBaseIndexTable();
void FreeUserIndex();
bool UserIndexLoaded();
// The first Fido-style user at the address or at its other point form; NIL when none.
bool FindUserByAddress(const FtnAddress& address, uint16_t& recordNr);
// The first UUCP user or SMTP interface with this UUCP name (scans the user base itself).
bool FindUserByUucpName(std::string_view name, uint16_t& recordNr);

}  // namespace korv
