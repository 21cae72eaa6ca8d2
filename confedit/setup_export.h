// SETUP_EXPORT: the set-up as one text for people (the format is in docs/SETUP.md).
#pragma once
#include <string>

#include "confedit/setup_state.h"

namespace korv::confedit {

// The text of a set-up: the configuration, the groups, the areas, the users with their
// subscriptions and the lists with their members, records in use only, fields that hold their
// default left out.
std::string SetupExportText(const SetupState& state);

}  // namespace korv::confedit
