// The editor's command line: what the first word asks for, and the usage text.
#pragma once
#include <string>
#include <vector>

namespace korv::confedit {

enum class Action { Desktop, Usage, ExportSquish, ExportAreas, IgnoreSystemDir, Show, SetupExport, SetupLoad, Unknown };

struct CommandLine {
  Action action = Action::Desktop;
  std::string word;  // the first argument as typed
  std::string file;  // the second argument as typed, or empty
  bool check = false;  // SETUP_LOAD --check: the file is the third argument
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Line by line as printed, in CP437.
std::string UsageText();
// The line for an argument no command matches.
std::string UnknownOptionText(const std::string& word);

}  // namespace korv::confedit
