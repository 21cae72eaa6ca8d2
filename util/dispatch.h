// Running one operation of the utility, from its command line or its menu.
#pragma once
#include "util/commandline.h"

namespace korv::util {

// Runs the operation of a dispatch code. Returns false for "Exit program".
bool RunCommand(Command code, CommandLine& cl);

// Menu mode: the release notice, then the main menu until the user leaves it.
void MenuMode(CommandLine& cl);

}  // namespace korv::util
