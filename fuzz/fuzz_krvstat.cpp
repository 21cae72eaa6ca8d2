// A statistics file from the input through one report or machine output, with or without the
// options that change what is counted. The first byte picks: its value modulo 10 the output
// (graphs 1 to 8, the page, the JSON file), then one bit each for -A, -N and -D.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_system.h"
#include "stat/krvstat.h"

using namespace korv;

namespace {

// The statistics and the files written beside them (the reports are written to the current
// directory) in a directory of their own.
bool EnterOwnDirectory() {
  // Standard output would drown the fuzzer's own: the reports' chatter goes nowhere.
  if (dup2(open("/dev/null", O_WRONLY), 1) < 0) std::abort();
  return chdir(fuzz::SubDirectory("stat").c_str()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool entered = EnterOwnDirectory();
  if (!entered) std::abort();
  const fuzz::Picked in = fuzz::Pick(data, size);
  fuzz::WriteFile("FUZZ.STA", in.rest);
  const unsigned output = in.pick % 10, options = in.pick / 10;
  std::vector<std::string> args = {"FUZZ.STA"};
  if (output < 8) args.push_back(std::to_string(output + 1));
  else args.push_back(output == 8 ? "-HFUZZ.HTM" : "-JFUZZ.JSN");
  if (options & 1) args.push_back("-A");
  if (options & 2) args.push_back("-N");
  if (options & 4) args.push_back("-D36500");  // a century back: samples of any test date count
  korv::stat::KrvStat(args);
  return 0;
}
