// A *.MSG file from the input: its header, its text through the buffered reader into the
// message lines, then link, renumber and purge of the directory it lies in.
#include <cstdio>

#include "fuzz/fuzz_system.h"
#include "msgbase/msgheader.h"
#include "msgbase/msgread.h"
#include "runtime/fbuffer.h"
#include "runtime/msgtext.h"
#include "util/driver.h"

using namespace korv;
using namespace korv::util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::System();
  const auto parts = fuzz::Split(data, size, 3);
  fuzz::WriteFile(dir + "msg/1.MSG", parts[0]);
  fuzz::WriteFile(dir + "msg/7.MSG", parts[1]);
  fuzz::WriteFile(dir + "msg/LASTREAD", parts[2]);
  fuzz::Survives([&] {
    FileBuffer fb;
    MsgHeader header;
    MsgsClear();
    MsgReadMessage(fb, dir + "msg/1.MSG", header);
    FBufferClose(fb);
    // Only the *.MSG area: the empty Squish and JAM bases beside it are not under test here.
    UtilLinkAll(fuzz::kMsgGroup);
    UtilRenumberMsgAll(kAllGroups);  // all groups, as that also takes the configured netmail area
    UtilPurgeAll(fuzz::kMsgGroup);
  });
  for (const char* f : {"msg/1.MSG", "msg/2.MSG", "msg/7.MSG", "msg/RENUM.$$S"}) std::remove((dir + f).c_str());
  return 0;
}
