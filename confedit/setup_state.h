// The set-up as the open databases hold it, read once, and the names the setup text gives its
// records: an area by its Fido name, a user by address or UUCP name, a list by its name, a group
// by its letter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tdb/config.h"
#include "tdb/database_records.h"

namespace korv::confedit {

struct SetupState {
  ConfigRecord config;
  // By record number; entry 0 is unused.
  std::vector<AreaRecord> areas;
  std::vector<UserRecord> users;
  std::vector<GroupRecord> groups;
  std::vector<ListRecord> lists;
  // A user's subscribed areas in chain order (areas in use only, each once).
  std::vector<std::vector<uint16_t>> userAreas;
  // A list header's members in chain order.
  std::vector<std::vector<uint16_t>> members;
};

// Reads the configuration in memory and every record of the open databases.
SetupState SetupReadState();

// The section word of a user type: "fido", "uucp", "bag" or "smtp"; empty for none of them.
std::string UserKind(uint8_t type);
// A user's name in the text: a Fido style user's address, every other user's UUCP name.
std::string UserName(const UserRecord& rec);
// The access words of list members, and a member as the text writes it: its kind, what it is
// known by, and its access.
inline constexpr char kAccessWords[] = "full|receive-only|post-only";
std::vector<std::string> MemberValues(const ListRecord& member);

// The records a field left out of the text goes back to. Areas and users take the defaults of
// the given configuration, an area's Usenet name its Fido name (the form's rule).
ConfigRecord DefaultConfig();
AreaRecord DefaultArea(const ConfigRecord& config, const std::string& fidoName);
GroupRecord DefaultGroup(int group);

}  // namespace korv::confedit
