// A *.MSG file from the input: its header, its text through the buffered reader into the
// message lines, then one command on the directory it lies in (link, renumber, purge, check)
// or all of them in a row, picked by the first byte.
#include <string>

#include "fuzz/fuzz_system.h"
#include "msgbase/msgheader.h"
#include "msgbase/msgread.h"
#include "runtime/fbuffer.h"
#include "runtime/msgtext.h"
#include "util/driver.h"

using namespace korv;
using namespace korv::util;

namespace {

// Renumbering takes every group, as that also takes the configured netmail area.
void Renumber(uint32_t) { UtilRenumberMsgAll(kAllGroups); }
void Check(uint32_t group) { UtilCheckAll(group); }
constexpr fuzz::Command kCommands[] = {UtilLinkAll, Renumber, UtilPurgeAll, Check};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::System() + "msg/";
  const fuzz::Picked in = fuzz::Pick(data, size);
  fuzz::EmptyDirectory(dir);
  const auto parts = fuzz::Split(in.rest, 3);
  fuzz::WriteFile(dir + "1.MSG", parts[0]);
  fuzz::WriteFile(dir + "7.MSG", parts[1]);
  fuzz::WriteFile(dir + "LASTREAD", parts[2]);
  fuzz::Survives([&] {
    FileBuffer fb;
    MsgHeader header;
    MsgsClear();
    MsgReadMessage(fb, dir + "1.MSG", header);
    FBufferClose(fb);
  });
  // Only the *.MSG area: the Squish and JAM bases beside it are not under test here.
  fuzz::RunPicked(in.pick, kCommands, fuzz::kMsgGroup);
  return 0;
}
