// A statistics file from the input through every report and both machine outputs.
#include <fcntl.h>
#include <unistd.h>

#include "fuzz/fuzz_system.h"
#include "stat/krvstat.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::System();
  fuzz::WriteFile(dir + "FUZZ.STA", std::string_view(reinterpret_cast<const char*>(data), size));
  // Standard output would drown the fuzzer's own: the reports' chatter goes nowhere.
  static const int quiet = dup2(open("/dev/null", O_WRONLY), 1);
  (void)quiet;
  korv::stat::KrvStat({dir + "FUZZ.STA", "-H", dir + "FUZZ.HTM", "-J", dir + "FUZZ.JSN", "1", "2", "3", "4", "5", "6",
                 "7", "8"});
  return 0;
}
