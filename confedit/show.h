// KRVCONF SHOW: the configuration and the five databases as readable text, for sysops who keep
// their set-up under version control. Reads only; takes no lock, so the gateway may run.
#pragma once
#include <string>

namespace korv::confedit {

// The text for the configuration file and the databases it names; false with a message
// naming the file when one cannot be read.
bool ShowBuild(const std::string& configFile, std::string& text, std::string& error);

// Finds the configuration as the programs do, writes the text to the file (or standard
// output when empty) and returns the exit code.
int ShowRun(const std::string& outFile);

}  // namespace korv::confedit
