/*
 * Answers --help and --version wherever they appear among the arguments, printing through
 * ConsoleWrite and returning true so the caller can stop. When both are given, --help wins because
 * it is checked first.
 */
#include "platform/hostoptions.h"

#include <algorithm>

#include "platform/cp437.h"

namespace korv {

const char* ToolSetVersion() { return KORV_VERSION_TEXT; }

bool AnswerHostOption(const std::vector<std::string>& args, const std::string& program, const std::string& usage) {
  auto given = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
  if (given("--help")) {
    // A newline is added only when usage is non-empty and lacks a final one, so the Linux options
    // always follow exactly one blank line.
    ConsoleWrite(usage + (usage.empty() || usage.back() == '\n' ? "" : "\n") +
                 "\n"
                 "Linux options: --help     show this text\n"
                 "               --version  show the version of the Korvane tools\n");
    return true;
  }
  if (given("--version")) {
    ConsoleWrite(program + " (Korvane tools) " + ToolSetVersion() + "\n");
    return true;
  }
  return false;
}

}  // namespace korv
