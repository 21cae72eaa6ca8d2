// The tester's batch mode: one simulation per line of a file, for routing files kept under
// version control and checked by scripts.
#pragma once
#include <string>
#include <string_view>

#include "routing/tester_sim.h"

namespace korv::tester {

struct BatchLine {
  enum Kind { kSkip, kNetmail, kEmail, kBad } kind = kSkip;
  NetmailInput netmail;
  EmailInput email;
  std::string error;  // why a bad line is bad
};

// "N|from user|from AKA|to user|to AKA|To: line" or "E|rmail|To:|From:"; an empty line or
// one starting with "#" is skipped.
BatchLine ParseBatchLine(std::string_view line);

// Reads the whole file ("-": standard input) and checks every line before anything is
// routed; prints each simulation's decisions after "== N". Returns the exit code.
int RunBatch(const std::string& path);

}  // namespace korv::tester
