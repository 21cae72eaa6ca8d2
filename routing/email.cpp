/*
 * Decides what the gateway does with the e-mail in the current message and logs each step, the
 * last log line naming the target. UsenetRouteMail keeps a fixed order: loop guard, MAP-UUCP
 * rewrite, the SAVE, BOUNCE, tunnel and MAP-AREA tables, names of this system, a user's domain
 * route, p#.f#.n#.z# hosts under a system domain and finally the smart host. The first step that
 * takes the mail ends the walk. Mail for FTN goes through TranslateMail2Netmail and then
 * RouteNetmail, and all steps share the Msg().internet fields, above all envelopeTo and viaSystem.
 */
#include "routing/email.h"

#include <string>

#include "core/log.h"
#include "core/text.h"
#include "routing/domainroute.h"
#include "routing/email_index.h"
#include "routing/mail2netmail.h"
#include "routing/mailaddress.h"
#include "routing/mailgate.h"
#include "routing/netmail.h"
#include "routing/netmail2mail.h"
#include "routing/netmail_body.h"
#include "routing/routetables.h"
#include "routing/template.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/index.h"
#include "tdb/listindex.h"

namespace korv {

namespace {

// Text from 1-based position n on, empty when the line is shorter than n: for "Apparently-To:
// joe", n = 12 starts at the T and gives "To: joe", and n = 15 gives " joe".
std::string Tail(std::string_view line, size_t n) { return line.size() >= n ? std::string(line.substr(n - 1)) : ""; }
std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
std::string ConfigUpper(TextField f) { return UpperText(Trim(Config().record.Text(f))); }

// The line is upper-cased but the pattern is not, so only an upper-case pattern can fit; an empty
// pattern never fits.
bool Contains(std::string_view line, std::string_view pattern) {
  return !pattern.empty() && UpperText(line).find(pattern) != std::string::npos;
}

// The first of the lines that holds the pattern; empty when none does.
std::string LineHolding(std::string_view pattern, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines)
    if (Contains(line, pattern)) return std::string(line);
  return {};
}

// The first entry that fits: the exact (or contained) pattern found through the index, or an
// earlier ...FROM entry (fromEntries: their places, in list order) whose pattern one of the
// header lines holds.
template <typename Entry>
const Entry* FirstFitting(const std::vector<Entry>& list, uint32_t indexed, const std::vector<uint32_t>& fromEntries,
                          std::initializer_list<std::string_view> lines, std::string& fromLine) {
  // Only ...FROM entries placed before the indexed one can win, as in a walk in list order; with
  // indexed at UINT32_MAX every one is tried, and nullptr comes back when none fits.
  for (uint32_t i : fromEntries) {
    if (i >= indexed) break;
    fromLine = LineHolding(list[i].pattern, lines);
    if (!fromLine.empty()) return &list[i];
  }
  return indexed < list.size() ? &list[indexed] : nullptr;
}

bool TrySave(const std::string& to) {
  const InternetFields& f = Msg().internet;
  std::string line;
  // SAVEFROM looks at Reply-To, Sender and From in that order, while BOUNCEFROM below uses From,
  // Sender and Reply-To.
  const SaveEntry* e = FirstFitting(RouteTables().saves, FirstSaveFor(UpperText(to)), SaveFromEntries(),
                                    {f.replyToLine, f.senderLine, f.fromLine}, line);
  if (!e) return false;
  LogTimed(e->from ? "Mail SAVEFROM for " + line : "Mail SAVE for " + to);
  LogTimed("Target: Save statement");
  return true;
}

bool TryBounce(const std::string& to) {
  const InternetFields& f = Msg().internet;
  std::string line;
  const BounceEntry* e = FirstFitting(RouteTables().bounces, FirstBounceIn(UpperText(to)), BounceFromEntries(),
                                      {f.fromLine, f.senderLine, f.replyToLine}, line);
  if (!e) return false;
  LogTimed(e->from ? "Mail BOUNCEFROM for " + line : "Mail BOUNCE for " + to);
  LogTimed("Target: Mail bounce (" + e->reason + ")");
  return true;
}

bool TryTunnel(const std::string& to) {
  for (const TunnelEntry& e : RouteTables().tunnels) {
    // Only entries without the to flag count, compared without regard to case; the first one ends
    // the search.
    if (e.to || UpperText(e.email) != UpperText(to)) continue;
    LogTimed("Detected Mail Tunnel traffic from " + to);
    LogTimed("Target: Tunnel-in statement");
    return true;
  }
  return false;
}

uint16_t AreaByKey(uint32_t key) {
  const uint16_t nr = GetareaBaseRecordNrByIndexValue_F(key);
  return nr != 0 && nr != kNilRecord ? nr : GetareaBaseRecordNrByIndexValue_U(key);
}

bool TryMapArea(const std::string& to) {
  for (const MapAreaEntry& e : RouteTables().mapAreas) {
    // Entry addresses are compared as stored with the upper-cased address. The first fitting entry
    // decides: when its area cannot be read, false lets routing go on instead of trying later
    // entries.
    if (e.address != UpperText(to)) continue;
    const uint16_t nr = AreaByKey(e.areaKey);
    AreaRecord area;
    if (nr == 0 || nr == kNilRecord || !AreaRead(nr, area)) {
      LogTimed("Cannot find area record for MAP-AREA (" + to + ")");
      return false;
    }
    if (!e.extra.empty()) Msg().internet.extraHeaderLine = HeaderSafe(e.extra);
    if (LogSwitchOn(kLogMapping)) LogTimed("Mapping: " + to + " -> " + TrimRight(area.Text(area::FidoName)));
    LogTimed("Target: News because of MAP-AREA");
    return true;
  }
  return false;
}

void ToNetmail(const FtnAddress& destination, const std::string& user) {
  if (TranslateMail2Netmail(destination, ReplyAddress(), user)) RouteNetmail();
}

bool IsMailingList(const std::string& name) {
  std::string found = name;
  FoundList list;
  return ListFindByName(found, list);
}

void ForThisSystem(const std::string& user) {
  const std::string upper = UpperText(user);
  const std::string newsfix = ConfigUpper(cfg::NewsfixName);
  // An empty newsfix name never fits and an empty user skips the list lookup; a name no check
  // takes becomes netmail to the gateway AKA, with the user part as FTN name.
  if (!newsfix.empty() && upper == newsfix) {
    LogTimed("Found e-mail for newsfix from " + ReplyAddress());
    LogTimed("Target: Newsfix");
  } else if (!upper.empty() && IsMailingList(upper)) {
    LogTimed("Found e-mail for mailing list " + Quoted(user) + " from " + ReplyAddress());
    LogTimed("Target: Mailing list");
  } else if (upper == "LISTSERV" || upper == "LISTSERVER") {
    LogTimed("Found e-mail for the listserver from " + ReplyAddress());
    LogTimed("Target: List Server");
  } else if (RouteTables().sendFileNames.count(upper)) {
    LogTimed("SENDFILE (" + user + ") to " + ReplyAddress());
    LogTimed("Target: Sendfile");
  } else {
    ToNetmail(GatewayAka(), user);
  }
}

bool IsOutgoingUser(const UserRecord& rec) {
  const uint8_t type = rec.Byte(user::Type);
  return type == kUucpUser || type == kSmtpInterface;
}

// A user of the user base takes the mail: a neighbour by UUCP or SMTP, or a Fido user.
bool TryDomainRoute(std::string& to, const std::string& user) {
  // LookupDomainRoute rewrites to as user@domain, and envelopeTo takes that form even when no user
  // is found.
  const DomainRoute route = LookupDomainRoute(to);
  Msg().internet.envelopeTo = to;
  UserRecord rec;
  if (route.user == 0 || !UserRead(route.user, rec)) return false;
  if (IsOutgoingUser(rec)) {
    const std::string uucpName = TrimRight(rec.Text(user::UucpName));
    LogTimed("Routing e-mail for " + to + " via " + uucpName);
    Msg().internet.viaSystem = uucpName;
    LogTimed("Target: Outgoing Mail");
    return true;
  }
  FtnAddress destination = GetAddress(rec.Span(), user::fido::Address);
  // The point from a P<point>. prefix is used only when the user's own address has no point.
  if (destination.point == 0 && route.point != 0) {
    destination.point = route.point;
    if (LogSwitchOn(kLogMapping))
      LogTimed("Found e-mail for point " + std::to_string(route.point) + " of node " +
               FtnAddrToStr(GetAddress(rec.Span(), user::fido::Address)));
  }
  ToNetmail(destination, user);
  return true;
}

void Undeliverable(const std::string& to, const std::string& user) {
  LogTimed("Found undeliverable mail for " + to);
  if (Config().record.Byte(cfg::UndeliverableMail) != 0) {
    LogIndented("Bouncing message to sender (" + ReplyAddress() + ")");
    LogTimed("Target: Mail bounce (" + LanguageLine(102) + ")");
    return;
  }
  LogIndented("Writing to netmail area");
  if (!TranslateMail2Netmail(GatewayAka(), ReplyAddress(), user)) return;
  BodyPrepend({LanguageLineWith(103, {to}), ""});
  RouteNetmail();
}

// p#.f#.n#.z# in front of a system domain. Found: the mail went to FTN or is undeliverable.
bool TrySystemDomainHost(const std::string& to, const std::string& domain, const std::string& user) {
  const std::string upper = UpperText(domain);
  // The first of up to six system domains found decides, and a match at position 0 is skipped
  // because no host part stands before it. The host part is the domain minus the system domain and
  // its dot: a 6-character system domain ending an 18-character domain leaves 11 characters. A
  // host that does not read as an FTN address still counts as handled.
  for (int i = 1; i <= 6; ++i) {
    const std::string own = UpperText(Trim(Config().record.Text(cfg::SystemDomain(i))));
    if (own.empty()) continue;
    const size_t at = upper.find(own);
    if (at == std::string::npos || at == 0) continue;
    FtnAddress destination;
    if (!DomainHostToFtn(domain.substr(0, upper.size() - own.size() - 1), destination)) {
      Undeliverable(to, user);
      return true;
    }
    LogTimed("Found e-mail for " + FtnAddrToStr(destination));
    ToNetmail(destination, user);
    return true;
  }
  return false;
}

// The smart host; never back to the neighbour the mail came from.
void ToSmartHost(const std::string& to) {
  InternetFields& f = Msg().internet;
  const std::string smartHost = Trim(Config().record.Text(cfg::SmartHost));
  // Mail that arrived from the smart host (trimmed, any case) is bounced instead of being sent
  // back to it.
  if (UpperText(Trim(f.arrivedFrom)) == UpperText(smartHost)) {
    LogTimed("Unable to transport e-mail message, originating from smart host");
    LogTimed("Target: Mail bounce (Reason: System unknown)");
    return;
  }
  f.viaSystem = smartHost;
  f.toLine = "To: " + HeaderSafe(to);
  uint16_t nr = 0;
  UserRecord rec;
  if (FindUserByUucpName(smartHost, nr) && UserRead(nr, rec) && IsOutgoingUser(rec)) {
    LogTimed("Routing e-mail for " + to + " via the smarthost");
    LogTimed("Target: Outgoing Mail");
    return;
  }
  LogTimed("[UsenetRouteMail] Serious config error! Smarthost not in UserBase!");
  LogTimed("Target: Eh...");
}

bool TryTablesBeforeRouting(const std::string& to) {
  return TrySave(to) || TryBounce(to) || TryTunnel(to) || TryMapArea(to);
}

}  // namespace

void FixIncompleteToAddress() {
  CurrentMessage& m = Msg();
  InternetFields& f = m.internet;
  const std::string to = f.envelopeTo.str();
  // Only e-mail with a non-empty envelope address holding neither @ nor ! is touched.
  if (m.internetKind != kEmail || to.empty() || to.find_first_of("@!") != std::string::npos) return;
  bool fixed = false;
  if (!f.apparentlyToLine.empty()) {
    // Position 12 of an Apparently-To: line starts at its "To:", so that header serves as the
    // missing To: line.
    if (f.toLine.empty()) f.toLine = Tail(f.apparentlyToLine, 12);
    const std::string found = ExtractMailAddress(Tail(f.apparentlyToLine, 15));
    // The header address is taken only when it holds the incomplete name, in any case: "joe"
    // accepts "Joe@host" but not "ann@host".
    if (UpperText(found).find(UpperText(to)) != std::string::npos) {
      f.envelopeTo = found;
      fixed = true;
      if (LogSwitchOn(kLogIncompleteFix)) {
        LogTimed("Fixing incomplete to-address using Apparently-To:");
        LogIndented(to + " -> " + found);
      }
    }
  }
  if (!fixed) {
    const std::string fallback = to + "@" + FirstSystemDomain();
    if (LogSwitchOn(kLogIncompleteFix)) {
      LogTimed("Incomplete to-address and nothing found in headers");
      LogIndented("Adding 1st system domain: " + to + " -> " + fallback);
    }
    f.envelopeTo = fallback;
  }
  if (f.fromLine.empty() && !f.extraFromLine.empty()) f.fromLine = Tail(f.extraFromLine, 12);
}

void UsenetRouteMail() {
  LogBatch batch;  // the decisions about this mail in one write
  InternetFields& f = Msg().internet;
  // The counter lives in the message, so a mail handed back here again is dropped once this
  // increment brings it to 3.
  if (++f.routingCounter >= 3) {
    LogTimed("[UsenetRouteMail] Detected routing loop; trashing message");
    return;
  }
  // MAP-UUCP may rewrite envelopeTo, which is why to is read only afterwards.
  ApplyMapUucp();
  std::string to = f.envelopeTo.str();
  if (to == "!" || to == "@") {
    LogTimed("Invalid e-mail address; ignoring message: " + to);
    return;
  }
  if (TryTablesBeforeRouting(to)) return;
  MailParts parts = SplitMailAddress(to);
  // A ! or @ left in the user part marks a bang-style address, but one of our own domains still
  // makes it local.
  if (parts.user.find_first_of("!@") != std::string::npos) parts.style = kBangStyle;
  if (IsOwnDomain(parts.domain)) parts.style = kLocalStyle;
  if (parts.style == kLocalStyle) return ForThisSystem(parts.user);
  // TryDomainRoute rewrites to, so the later steps see the user@domain form.
  if (TryDomainRoute(to, parts.user)) return;
  f.viaSystem = parts.domain;
  if (TrySystemDomainHost(to, parts.domain, parts.user)) return;
  ToSmartHost(to);
}

void InstallMailSide() { MailGateInstall({TranslateNetmail2Mail, UsenetRouteMail}); }

}  // namespace korv
