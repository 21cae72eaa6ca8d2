/*
 * Renders the MAP-FIDO, MAP-UUCP and domain routing tables as indented if/then text and shows all
 * three in one pick list. Each listing walks its table in order and appends one block per entry,
 * through a helper that picks the wording from the entry's kinds. Some MAP-UUCP wording quotes the
 * user part of the current message's envelope recipient, such as that of the last simulated
 * e-mail.
 */
#include "routing/tester_tables.h"

#include "core/ftnaddress.h"
#include "core/text.h"
#include "routing/mailaddress.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "tdb/database.h"
#include "ui/keyset.h"
#include "ui/picklist.h"
#include "ui/screen.h"

namespace korv::tester {

namespace {

using Lines = std::vector<std::string>;

void AddMapFido(Lines& out, const MapEntry& e) {
  out.push_back("if ToName = \"" + e.fromName + "\"");
  // A zero zone marks an entry without an address, which then matches on the name alone.
  if (e.fromAddress.zone != 0) out.push_back("and ToNode = " + FtnAddrToStr(e.fromAddress));
  out.push_back("then");
  if (e.toKind == kMapFtn) {
    out.push_back("   change ToName to " + e.toName);
    // Same rule for the target: with zone 0 only the name is changed.
    if (e.toAddress.zone != 0) {
      out.push_back("   if " + FtnAddrToStr(e.toAddress) + " is not a system AKA then");
      out.push_back("      change ToNode to " + FtnAddrToStr(e.toAddress));
      out.push_back("      add re-mapping stuff; redo header");
      out.push_back("   endif");
    }
  } else if (e.toKind == kMapEmail) {
    out.push_back("    for gateway, TO: " + e.toName);
  } else {
    // Any target kind other than FTN or e-mail is listed as ignored.
    out.push_back("   ignore it");
  }
  out.push_back("endif");
  out.push_back("");
}

// Read from the current message at listing time, not from the entry.
std::string ToUser() { return SplitMailAddress(Msg().internet.envelopeTo.str()).user; }

std::string FtnHost(const MapEntry& e) { return "@" + FtnToDomainHost(e.toAddress, ".") + FirstSystemDomain(); }

// One MAP-UUCP entry by the rule its kinds select.
void AddMapUucp(Lines& out, const MapEntry& e) {
  const MailParts from = SplitMailAddress(e.fromName);
  // Empty unless the target address has zone 0; then the gateway AKA's text is shown as the
  // replacement address.
  const std::string zoneZero = e.toAddress.zone == 0 ? FtnAddrToStr(GatewayAka()) : "";
  // Five pairs of kinds get wording; any other pair, such as an FTN source, adds no lines.
  if (e.fromKind == kMapEmail && (e.toKind == kMapPlainName || e.toKind == kMapEmail)) {
    out.insert(out.end(), {"if local or domain style", "and domain=" + from.domain, "and user=" + from.user, "then",
                           e.toKind == kMapPlainName ? "   to=" + from.user + "@" + e.toName : "    to=" + e.toName,
                           "endif"});
  } else if (e.fromKind == kMapPlainName && e.toKind == kMapEmail) {
    out.insert(out.end(), {"if local or domain style", "and domain=" + from.domain, "then", "    to=" + e.toName, "endif", ""});
  } else if (e.fromKind == kMapPlainName && e.toKind == kMapPlainName) {
    out.insert(out.end(), {"if local or domain style", "and domain=" + from.user, "then",
                           "    to=" + ToUser() + "@" + e.toName, "endif", ""});
  } else if (e.fromKind == kMapEmail && e.toKind == kMapFtn) {
    out.insert(out.end(), {"if local or domain style", "and domain=" + from.domain, "and user is not empty",
                           "and user=" + from.user, "then"});
    if (!zoneZero.empty()) out.push_back("    NewToZone=0, so replace ToAddr with " + zoneZero);
    // An empty target name falls back to the user part of the source.
    out.push_back("    to=" + NameToLocalPart(e.toName.empty() ? from.user : e.toName, true) + FtnHost(e));
    out.insert(out.end(), {"endif", ""});
  } else if (e.fromKind == kMapPlainName && e.toKind == kMapFtn) {
    out.push_back("if domain=" + e.fromName + " then");
    if (!zoneZero.empty()) out.push_back("    NewToZone=0, so replace with " + zoneZero);
    out.push_back((e.toName.empty() ? "    to=" + ToUser() : "    " + NameToLocalPart(e.toName, true)) + FtnHost(e));
    out.insert(out.end(), {"endif", ""});
  }
}

std::string SystemText(uint16_t userNr) {
  UserRecord u;
  // A user record that cannot be read gives an empty system text.
  if (!UserRead(userNr, u)) return "";
  std::string text;
  switch (u.Byte(user::Type)) {
    case kUucpUser: text = u.Text(user::UucpName) + " (UUCP)"; break;
    case kSmtpInterface: text = u.Text(user::UucpName) + " (SMTP)"; break;
    case kBagSupplier: text = u.Text(user::UucpName) + " (BAG)"; break;
    default: text = FtnAddrToStr(GetAddress(u.Span(), user::fido::Address)) + " (FTN)"; break;
  }
  // At most 30 characters, so a long name can lose its suffix.
  return text.substr(0, 30);
}

}  // namespace

Lines MapFidoListing() {
  Lines out = {"--- when routing a netmail (triggers only one!) ---", ""};
  for (const MapEntry& e : RouteTables().mapFido) AddMapFido(out, e);
  out.push_back("--- end ---");
  return out;
}

Lines MapUucpListing() {
  Lines out = {"--- when routing an e-mail (triggers only one!) ---", ""};
  for (const MapEntry& e : RouteTables().mapUucp)
    if (e.direction != kMapFidoToUucp) AddMapUucp(out, e);
  out.push_back("--- end ---");
  return out;
}

Lines DomainRouteListing() {
  Lines out = {"--- domain routing for e-mails (triggers only one!) ---", ""};
  for (const DomainRouteEntry& e : RouteTables().domainRoutes)
    out.push_back("Route " + LowerText(e.pattern) + " via " + SystemText(e.user));
  out.insert(out.end(), {"", "p#.f#.n#.z#.<any system domain address> is automatically detected and gated", "",
                         "--- end of domain routing table ---"});
  return out;
}

void RoutingTablesShow() {
  ListCreate(1, 2, ScreenColumns() - 2, ScreenRows() - 2, kListTopLeft, "Routing Tables", 0);
  uint16_t key = 0;
  for (const Lines& listing : {MapFidoListing(), MapUucpListing(), DomainRouteListing()})
    for (const std::string& line : listing) ListAdd(line, ++key, kListLast);
  ListRun(true, KeySet{});
  ListClose();
}

}  // namespace korv::tester
