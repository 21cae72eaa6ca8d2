// MAP-UUCP from the Internet side: the envelope address renamed, re-hosted or turned into the
// p#.f#.n#.z# address of an FTN user.
#include <string>

#include "core/log.h"
#include "core/text.h"
#include "routing/email.h"
#include "routing/email_index.h"
#include "routing/mailaddress.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"

namespace korv {

namespace {

bool SplitFits(uint8_t style) { return style == kLocalStyle || style == kDomainStyle; }

// The FTN side of the entry as an address; an entry without zone takes the gateway AKA, and
// keeps it for the rest of the run.
std::string FtnTarget(MapEntry& e, const std::string& fallbackUser) {
  if (e.toAddress.zone == 0) e.toAddress = GatewayAka();
  const std::string user = e.toName.empty() ? fallbackUser : NameToLocalPart(e.toName, true);
  return user + "@" + FtnToDomainHost(e.toAddress, ".") + FirstSystemDomain();
}

// The new address when the entry fits the address user U at domain D; empty when it does not.
std::string MapResult(MapEntry& e, const std::string& u, const std::string& d, const std::string& original) {
  const MailParts from = SplitMailAddress(e.fromName);
  const std::string eu = UpperText(from.user), ed = UpperText(from.domain);
  if (!SplitFits(from.style)) return {};
  if (e.fromKind == kMapEmail && (e.toKind == kMapPlainName || e.toKind == kMapEmail) && d == ed && eu == u)
    return e.toKind == kMapPlainName ? from.user + "@" + e.toName : e.toName;
  if (e.fromKind == kMapPlainName && e.toKind == kMapEmail && d == ed) return e.toName;
  if (e.fromKind == kMapPlainName && e.toKind == kMapPlainName && d == eu)
    return SplitMailAddress(original).user + "@" + e.toName;
  if (e.fromKind == kMapEmail && e.toKind == kMapFtn && d == ed && !u.empty() && eu == u) return FtnTarget(e, from.user);
  if (e.fromKind == kMapPlainName && e.toKind == kMapFtn && u == UpperText(e.fromName))
    return FtnTarget(e, SplitMailAddress(original).user);
  return {};
}

}  // namespace

void ApplyMapUucp() {
  BoundedText<255>& to = Msg().internet.envelopeTo;
  const MailParts parts = SplitMailAddress(to);
  const std::string u = UpperText(parts.user);
  const std::string d = parts.domain.empty() ? u : UpperText(parts.domain);
  for (const uint32_t i : MapUucpCandidates(u, d)) {
    MapEntry& e = RouteTables().mapUucp[i];
    const std::string result = MapResult(e, u, d, to.str());
    if (result.empty()) continue;
    if (LogSwitchOn(kLogMapping)) LogTimed("Mapping: " + to.str() + " -> " + result);
    to = result;
    return;
  }
}

}  // namespace korv
