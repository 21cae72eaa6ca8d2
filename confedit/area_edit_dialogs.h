// The dialogs behind the list fields of the area form.
#pragma once
#include <cstdint>
#include <string>

#include "tdb/database_records.h"

namespace korv::confedit {

// The subscribers of area nr; subscriptions are written as they change. groups are the
// area's groups as edited, which decide who may subscribe.
void SubscribersDialog(uint16_t nr, GroupSet groups);
// "Select an origin line": 0 custom, 1 and 2 the configured origins; false on Esc.
bool OriginDialog(uint8_t& choice);
// The origin line the choice stands for: "Custom" or the configured line.
std::string OriginText(uint8_t choice);
// "Select a Origin (sender) AKA"; on Enter the AKA becomes the origin AKA and the SEEN-BY
// set that AKA alone.
void OriginAkaDialog(uint8_t& originAka, AkaSet& seenBy);
// How a user is shown in the subscriber lists.
std::string UserLine(const UserRecord& user);

}  // namespace korv::confedit
