// The system configuration menu: thirteen screens on the configuration record in memory,
// written back only when the user leaves the menu and answers "Save changes?" with Yes.
#pragma once

namespace korv::confedit {

void SystemConfigurationMenu();

// Asked when the menu is left with changes: false keeps the user in the menu (Esc). A failed
// save shows a box and keeps the user in the menu too, so nothing typed is lost.
bool SaveChangesAsked();

}  // namespace korv::confedit
