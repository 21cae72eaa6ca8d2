// Where the data installed with the programs lies: <prefix>/share/korvane/ beside <prefix>/bin/.
#pragma once
#include <string>

namespace korv {

// The data directory for a program installed as `executable` (an absolute host path), ending
// in "/"; empty when the path has no directory part.
std::string InstalledDataDirFor(const std::string& executable);
// The same for the running program; empty when its location cannot be read.
std::string InstalledDataDir();

}  // namespace korv
