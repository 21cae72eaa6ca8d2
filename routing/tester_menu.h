// The tester's screens: the main menu, the two simulation forms and the about box.
#pragma once

namespace korv::tester {

// Runs the main menu until Esc or "Exit program".
void MenuMode();

}  // namespace korv::tester
