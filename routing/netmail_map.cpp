/*
 * Applies MAP-FIDO entries to the current netmail. ApplyMapFido looks up the recipient's name and
 * takes the first entry, in list order, whose source address has zone 0 or equals the destination.
 * An FTN target with zone 0, or one that is one of our AKAs, only renames the recipient. Any other
 * FTN target readdresses the message, rebuilding its kludges and adding a note to the body. An
 * e-mail target sends the message to the configured gateway user, with a "TO:" line.
 */
#include <string>

#include "core/log.h"
#include "core/text.h"
#include "routing/netmail.h"
#include "routing/netmail_body.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/ftnaka.h"

namespace korv {

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

void Rename(CurrentMessage& m, const MapEntry& e) {
  if (LogMappingOn()) LogTimed("Mapping: " + Quoted(m.toName) + " -> " + Quoted(e.toName));
  m.toName = e.toName;
}

// To a node elsewhere: the body says where the message was going, and the kludges are made
// anew for the new destination.
void Readdress(CurrentMessage& m, const MapEntry& e) {
  const std::string oldTo = FtnAddrToStr(m.toAddress);
  const std::string newTo = FtnAddrToStr(e.toAddress);
  if (LogMappingOn())
    LogTimed("Mapping: " + Quoted(m.toName) + "%" + oldTo + " -> " + Quoted(e.toName) + "%" + newTo);
  m.toName = e.toName;
  // The kludges' size is taken out of the text size before they are cleared, so textSize keeps
  // matching the stored text.
  m.textSize -= m.kludges.Total();
  m.kludges.Clear();
  BodyPrepend({"This message was rerouted at " + FtnAddrToStr(ConfigAka(1)), "Originaly to : " + oldTo,
               "Mapped to    : " + newTo, ""});
  m.toAddress = e.toAddress;
  MsgsAddText(kKludgeLine, "\x01INTL " + FtnAddr3DToStr(m.toAddress) + " " + FtnAddr3DToStr(m.fromAddress));
  if (m.fromAddress.point) MsgsAddText(kKludgeLine, "\x01" "FMPT " + std::to_string(m.fromAddress.point));
  if (m.toAddress.point) MsgsAddText(kKludgeLine, "\x01TOPT " + std::to_string(m.toAddress.point));
}

void ToGateway(CurrentMessage& m, const MapEntry& e) {
  if (LogMappingOn())
    LogTimed("Mapping: " + Quoted(m.toName) + "%" + FtnAddrToStr(m.toAddress) + " -> " + e.toName);
  // The gateway AKA number from the config is clamped before it is used as an AKA index.
  m.toAddress = ConfigAka(ClampAka(Config().record.Byte(cfg::GatewayAka)));
  m.toName = Config().record.Text(cfg::GatewayUserName);
  // This first body line carries the e-mail destination for the netmail-to-mail translation.
  BodyPrepend({"TO: " + e.toName});
}

}  // namespace

const MapEntry* MapFidoFiring(const FtnAddress& to, std::string_view toName) {
  const RoutingTables& t = RouteTables();
  auto it = t.mapFidoByName.find(UpperText(toName));
  if (it == t.mapFidoByName.end()) return nullptr;
  for (uint32_t index : it->second) {
    const MapEntry& e = t.mapFido[index];
    if (e.fromAddress.zone == 0 || FtnAddrEqual(e.fromAddress, to)) return &e;
  }
  return nullptr;
}

bool LogMappingOn() {
  const ConfigRecord& c = Config().record;
  // Mapping is logged when debug-all or log switch 10 is on.
  return c.Byte(cfg::LogDebugAll) != 0 || c.Byte(cfg::LogSwitch(10)) != 0;
}

void ApplyMapFido() {
  CurrentMessage& m = Msg();
  const MapEntry* e = MapFidoFiring(m.toAddress, m.toName);
  if (!e) return;
  if (e->toKind == kMapFtn) {
    if (e->toAddress.zone == 0 || FtnIsOurAka(e->toAddress)) Rename(m, *e);
    else Readdress(m, *e);
  } else if (e->toKind == kMapEmail) {
    ToGateway(m, *e);
  }
}

}  // namespace korv
