// A Squish or JAM base from the input, then one of the maintenance commands on it (link, index,
// renumber, purge, check) or all of them in a row. A damaged base must be refused or repaired,
// never crash or hang. The first byte picks: bit 0 the base, the rest the command.
#include <string>
#include <vector>

#include "fuzz/fuzz_system.h"
#include "util/driver.h"

using namespace korv;
using namespace korv::util;

namespace {

struct Base {
  uint32_t group;
  std::vector<std::string> files;
};
const Base kBases[] = {{fuzz::kSquishGroup, {"sq.SQD", "sq.SQI"}},
                       {fuzz::kJamGroup, {"jam.JHR", "jam.JDT", "jam.JDX", "jam.JLR"}}};

// Renumbering takes every group: a renumbering of all areas also takes the configured netmail
// and private bases.
void Renumber(uint32_t) { UtilRenumberJamAll(kAllGroups); }
void Check(uint32_t group) { UtilCheckAll(group); }
constexpr fuzz::Command kCommands[] = {UtilLinkAll, UtilIndexAll, Renumber, UtilPurgeAll, Check};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::SubDirectory("bases");
  const fuzz::Picked in = fuzz::Pick(data, size);
  const Base& base = kBases[in.pick & 1];
  fuzz::EmptyDirectory(dir);
  const auto parts = fuzz::Split(in.rest, base.files.size());
  for (size_t i = 0; i < parts.size(); ++i) fuzz::WriteFile(dir + base.files[i], parts[i]);
  fuzz::RunPicked(in.pick >> 1, kCommands, base.group);
  return 0;
}
