// A user's subscriptions: the dialog behind "Subscribed to", and deleting a user with them.
#pragma once
#include <cstdint>

#include "tdb/database_sets.h"

namespace korv::confedit {

// The areas user nr is subscribed to, with Ins and Del to change them; each change is written
// at once. groups are the user's allowed groups as edited: they decide what is offered.
void SubscriptionDialog(uint16_t nr, GroupSet groups);

// Every area the user is subscribed to loses the user, the user's chain is emptied and the
// user marked deleted. One walk of each chain, however many areas it holds.
void UserDelete(uint16_t nr);

}  // namespace korv::confedit
