// Squish and JAM bases from the input, then everything the maintenance commands do to them:
// link, index, renumber, purge. A damaged base must be refused or repaired, never crash or hang.
#include <cstdio>
#include <utility>

#include "fuzz/fuzz_system.h"
#include "util/driver.h"

using namespace korv;
using namespace korv::util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::System();
  const auto parts = fuzz::Split(data, size, 6);
  fuzz::WriteFile(dir + "sq.SQD", parts[0]);
  fuzz::WriteFile(dir + "sq.SQI", parts[1]);
  fuzz::WriteFile(dir + "jam.JHR", parts[2]);
  fuzz::WriteFile(dir + "jam.JDT", parts[3]);
  fuzz::WriteFile(dir + "jam.JDX", parts[4]);
  fuzz::WriteFile(dir + "jam.JLR", parts[5]);
  // The *.MSG area is not fed here (see fuzz_msgfile). Renumbering takes every group, as a
  // renumbering of all areas also takes the configured netmail area.
  constexpr uint32_t bases = fuzz::kSquishGroup | fuzz::kJamGroup;
  const std::pair<void (*)(uint32_t), uint32_t> ops[] = {
      {UtilLinkAll, bases}, {UtilIndexAll, bases}, {UtilRenumberJamAll, kAllGroups}, {UtilPurgeAll, bases}, {UtilLinkAll, bases}};
  for (const auto& op : ops)
    if (!fuzz::Survives([&] { op.first(op.second); })) break;
  for (const char* f : {"sq.$$S", "jam.$$S", "sq.XXD", "sq.XXI"}) std::remove((dir + f).c_str());
  return 0;
}
