// The statistics processor as a whole: reads the file and writes the chosen reports.
#pragma once
#include <string>
#include <vector>

namespace korv::stat {

// Runs with the arguments after the program name; prints its messages; returns the exit code.
int KrvStat(const std::vector<std::string>& args);

}  // namespace korv::stat
