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
  std::string htmlPath;          // -H: the page with tables and charts; empty: none
  std::string jsonPath;          // -J: the figures for monitoring; empty: none
};

struct OptionsResult {
  enum Outcome { kRun, kUsage, kError } outcome = kRun;
  std::string message;  // for kError: the line to print
};

OptionsResult ParseOptions(const std::vector<std::string>& args, Options& out);

// The usage text, lines ended by "\n".
std::string UsageText();

}  // namespace korv::stat
