#include "routing/netmail.h"

#include <string>

#include "core/log.h"
#include "core/text.h"
#include "routing/ftnroute.h"
#include "routing/mailgate.h"
#include "routing/netmail_body.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/ftnaka.h"
#include "tdb/index.h"
#include "tdb/listindex.h"

namespace korv {

namespace {

// Nested routing calls (a bounce routed while its netmail is routed). Clearing the message
// resets its own counter, so only this depth stops a bounce that bounces again for ever.
int g_depth = 0;

struct DepthGuard {
  DepthGuard() { ++g_depth; }
  ~DepthGuard() { --g_depth; }
};

std::string ConfigName(TextField field) { return UpperText(TrimRight(Config().record.Text(field))); }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool IsMailingList(const std::string& name) {
  std::string found = name;
  FoundList list;
  return ListFindByName(found, list);
}

// Gating: the e-mail side logs its own decisions; a refused sender is bounced by the transport.
std::string Gate(CurrentMessage& m) {
  if (!IsGateAllowed(m.fromAddress, UpperText(m.fromName))) {
    LogTimed("Refused to gate message from " + Quoted(m.fromName) + "%" + FtnAddrToStr(m.fromAddress));
    return "Target: Bounce back to sender";
  }
  const MailGate& gate = CurrentMailGate();
  if (gate.translateNetmail2Mail && gate.translateNetmail2Mail("") && gate.usenetRouteMail) gate.usenetRouteMail();
  return {};
}

// The netmail is for this system. An empty decision: already logged.
std::string ForUs(CurrentMessage& m) {
  std::string to = UpperText(m.toName);
  if (to == ConfigName(cfg::AreafixName)) return "For AreaFix";
  if (IsMailingList(to)) return "Target: Mailing List";
  if (to == "LISTSERV" || to == "LISTSERVER") return "Target: List Server";
  const std::string gatewayUser = Config().record.Text(cfg::GatewayUserName);
  if (Config().record.Byte(cfg::GatewayTo) != 0 && m.toName.str().find_first_of("!@") != std::string::npos) {
    BodyPrepend({"TO: " + m.toName.str()});
    m.toName = gatewayUser;
    to = UpperText(m.toName);
  }
  if (to != UpperText(TrimRight(gatewayUser))) {
    if (RouteTables().sendFileNames.count(to)) return "Target: Sendfile";
    return "Target: Import in netmail area";
  }
  return Gate(m);
}

std::string ViaTarget(const FtnAddress& via) {
  uint16_t nr = 0;
  UserRecord rec;
  if (!FindUserByAddress(via, nr) || !UserRead(nr, rec)) return "Failed to load information for " + FtnAddrToStr(via);
  return "Target: To .PKT file for Fido user " + FtnAddrToStr(GetAddress(rec.Span(), user::fido::Address));
}

// In transit, or for a point of this system.
std::string Onward(CurrentMessage& m) {
  const BestAka best = FtnBestAka(m.fromAddress);
  if (!FtnAddrEqual(m.fromAddress, best.aka)) MsgsAddText(kTrailerLine, MakeViaLine(best.aka));
  const std::string to = FtnAddrToStr(m.toAddress);
  if (IsOwnNodeOrPoint(m.toAddress)) {
    uint16_t nr = 0;
    if (FindUserByAddress(m.toAddress, nr)) return "Target: Fido style user";
    LogTimed("Non-existent point " + to + "; importing local.");
    return "Target: Import in netmail area";
  }
  constexpr uint16_t kCrash = 0x0002, kHold = 0x0200, kFileRequest = 0x0800;
  if (m.attributes & (kCrash | kHold | kFileRequest)) return "Target: To .PKT file for " + to;
  const FidoRoute route = FindFidoRoute(m.toAddress);
  switch (route.result) {
    case kMailerRoutes: return "Target: Import in netmail area for Mailer";
    case kRoutedVia:
      LogIndented("Routed netmail msg for " + Quoted(m.toName) + "%" + to + " via " + FtnAddrToStr(route.via));
      return ViaTarget(route.via);
    case kNoRoute: break;
  }
  return "Target: To .PKT file for " + to;
}

}  // namespace

void RouteNetmail() {
  LogBatch batch;  // the decisions about this netmail in one write
  DepthGuard guard;
  CurrentMessage& m = Msg();
  if (++m.bounceDepth > 2 || g_depth > kMaxRoutingDepth) {
    LogTimed("Detected routing loop; trashing message");
    return;
  }
  ApplyMapFido();
  const std::string decision = FtnIsOurAka(m.toAddress) ? ForUs(m) : Onward(m);
  if (!decision.empty()) LogTimed(decision);
}

}  // namespace korv
