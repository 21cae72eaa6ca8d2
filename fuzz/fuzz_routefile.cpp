// A routing file from the input, built into the routing tables, then one netmail and one e-mail
// routed through them.
#include "fuzz/fuzz_system.h"
#include "routing/email.h"
#include "routing/netmail.h"
#include "routing/routefile.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "core/ftnaddress.h"
#include "tdb/index.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::System();
  static const bool indexed = (ReadUserBaseIndexTable(), true);
  (void)indexed;
  fuzz::WriteFile(dir + "ROUTE.TDB", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::Survives([] {
    InitRoutingTable();
    MsgsClear();
    CurrentMessage& m = Msg();
    m.fromAddress = FtnStrToAddr("2:280/9");
    m.toAddress = FtnStrToAddr("2:281/7.1");
    m.toName = "Someone";
    RouteNetmail();
    MsgsClear();
    Msg().internetKind = kEmail;
    Msg().internet.envelopeTo = "someone@host.example.org";
    UsenetRouteMail();
  });
  ReleaseRoutingTables();
  return 0;
}
