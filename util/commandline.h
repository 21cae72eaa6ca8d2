// The utility's command line: command words, options and the groups filter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korv::util {

enum Command : uint8_t {
  kMenu = 0,
  kLink = 130, kPurge = 131, kIndex = 132, kRenum = 133, kRenumJam = 134, kDatabase = 135,
  kShrinkLogMenu = 136, kShrinkStaMenu = 137, kAbout = 138, kExit = 139,
  kImport = 140, kShrinkLog = 141, kShrinkSta = 142,
  kCheck = 143,  // command line only
};

struct CommandLine {
  Command command = kMenu;
  std::string words[3];          // upper-cased; the ones a command used are emptied
  uint32_t groupMask = 0x03FFFFFF;
  bool noSlice = false, noSort = false, noKill = false;
  uint8_t daysToKeep = 7;
  int exitCode = 0;  // what the program ends with (CHECK: whether it found damage)
};

struct ParseResult {
  bool ok = true;
  std::string printed;  // what to print when not ok (CP437, lines ended by "\n")
};

ParseResult ParseCommandLine(const std::vector<std::string>& args, CommandLine& out);

// The usage the utility prints for a wrong command line (CP437, lines ended by "\n").
std::string UsageText();

}  // namespace korv::util
