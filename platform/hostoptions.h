// The options every program answers the Linux way, beside its own command words.
#pragma once
#include <string>
#include <vector>

namespace korv {

// The tool set's version, one for all five programs ("0.92 gamma"); set by the build.
const char* ToolSetVersion();

// When the arguments hold --help or --version (anywhere), prints the usage followed by the
// Linux options, or the version line, and returns true: the program then ends with exit code 0.
bool AnswerHostOption(const std::vector<std::string>& args, const std::string& program, const std::string& usage);

}  // namespace korv
