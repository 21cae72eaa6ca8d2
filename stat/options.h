// The statistics processor's command line.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace korv::stat {

struct Options {
  std::array<bool, 9> graphs{};  // graphs[1..8]
  int days = 0;                  // -D: only the last n days; 0 = all samples
  bool uucpNames = false;        // -N
  bool byAmount = false;         // -A
  std::string path;              // empty: standard input
};

struct OptionsResult {
  enum Outcome { kRun, kUsage, kError } outcome = kRun;
  std::string message;  // for kError: the line to print
};

OptionsResult ParseOptions(const std::vector<std::string>& args, Options& out);

extern const char* const kUsage[];
extern const size_t kUsageLines;

}  // namespace korv::stat
