// Putting a setup load in place: the changes are made in copies of the databases (in the work
// directory SETUP.$$D of the system directory), and the files that changed replace the old ones
// together through one intent file (SETUP.$$S), as the pack replaces its files. A kill at any
// moment leaves the old set or, at the next start of any tool, the new one.
#pragma once
#include <string>

#include "confedit/setup_plan.h"

namespace korv::confedit {

inline constexpr char kSetupWorkDirectory[] = "SETUP.$$D";

// The databases must be open (which holds the area base's lock); they are closed afterwards,
// and the lock is held until the files are in place. False with the reason; the old files then
// stay, unless the renames stopped halfway (the next start completes them).
bool SetupCommit(const SetupPlan& plan, const SetupState& state, std::string& problem);

}  // namespace korv::confedit
