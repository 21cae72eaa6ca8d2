// SETUP_LOAD's second half: the plan's changes made in the open databases with the editor's own
// routines, so every record comes out as the editor would leave it.
#pragma once
#include "confedit/setup_plan.h"

namespace korv::confedit {

// Deletes as the editors delete (never a base's files), writes only the bytes the plan changes
// (a record keeps every other byte as it is on disk), appends new records, connects and
// disconnects subscriptions in both chains and links members as the member dialog does. The
// configuration is not written here. False when a write failed (reported by the databases).
bool SetupApply(const SetupPlan& plan, const SetupState& state);

}  // namespace korv::confedit
