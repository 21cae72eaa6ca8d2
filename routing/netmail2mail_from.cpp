// The sender of a gated netmail as an Internet address, and the body re-wrapped for mail.
#include <string>

#include "core/log.h"
#include "core/text.h"
#include "routing/ftnroute.h"
#include "routing/mailaddress.h"
#include "routing/netmail2mail.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/ftnaka.h"
#include "tdb/index.h"

namespace korv {

namespace {

// An entry can map back to the sender when it is not UUCP-to-Fido only and its Fido side is the
// sender's exact address.
bool ReverseCandidate(const MapEntry& e, const FtnAddress& f) {
  return e.direction != kMapUucpToFido && e.toKind == kMapFtn && FtnAddrEqual(e.toAddress, f);
}

// The Internet side of a MAP-UUCP entry that maps to the sender; empty when none does.
std::string ReverseMapping(const FtnAddress& f, const std::string& upperName) {
  // A name match wins at once; otherwise the last unnamed entry found for the address is used.
  const MapEntry* unnamed = nullptr;
  for (const MapEntry& e : RouteTables().mapUucp) {
    if (!ReverseCandidate(e, f)) continue;
    if (!e.toName.empty() && UpperText(e.toName) == upperName) return e.fromName;
    if (e.toName.empty()) unnamed = &e;
  }
  if (unnamed) return unnamed->fromName;
  // A point with no entry of its own falls back to an unnamed entry of its node, with the point as
  // a prefix: point 7 of a node mapped to "example.org" gives "p7.example.org".
  if (f.point == 0) return {};
  FtnAddress node = f;
  node.point = 0;
  for (const MapEntry& e : RouteTables().mapUucp)
    if (ReverseCandidate(e, node) && e.toName.empty() && e.toAddress.point == 0)
      return "p" + std::to_string(f.point) + "." + e.fromName;
  return {};
}

struct Sender {
  bool found = false;
  UserRecord rec;
};

Sender FindSender(const FtnAddress& f) {
  Sender s;
  uint16_t nr = 0;
  FtnAddress node = f;
  node.point = 0;
  // Tries the exact address first, then, for a point, its node; found is true only when the record
  // could also be read.
  if (FindUserByAddress(f, nr) || (f.point != 0 && FindUserByAddress(node, nr))) s.found = UserRead(nr, s.rec);
  return s;
}

std::string PointPrefix(uint16_t point) { return "p" + std::to_string(point) + "."; }

}  // namespace

FromTranslation TranslateFromAddress() {
  const CurrentMessage& m = Msg();
  const FtnAddress& f = m.fromAddress;
  const std::string name = m.fromName.str();
  const Sender sender = FindSender(f);
  // The user's organization is used only by the mapped and domain-address cases below; the other
  // cases fall back to the configured one.
  const std::string organization = sender.found ? TrimRight(sender.rec.Text(user::Organization)) : "";
  FromTranslation t;
  std::string host, userPart;
  // The sources are tried in order: a reverse MAP-UUCP entry, an own AKA, the sender's first
  // domain address, and lastly a host built from the Fido address under the first system domain.
  if (std::string mapped = ReverseMapping(f, UpperText(name)); !mapped.empty()) {
    t.address = mapped;
    size_t cut = mapped.rfind('!');
    if (cut != std::string::npos) host = mapped.substr(0, cut), userPart = mapped.substr(cut + 1);
    else if ((cut = mapped.find('@')) != std::string::npos) userPart = mapped.substr(0, cut), host = mapped.substr(cut + 1);
    else host = mapped;
    host = host.substr(0, 50);
    t.organization = organization;
  } else if (FtnIsOurAka(f)) {
    t.address = FirstSystemDomain();
    // Only the own node and its points get a host in the path; other own AKAs leave the host
    // empty, so the path is just own!user.
    if (IsOwnNodeOrPoint(f)) {
      if (f.point != 0) t.address = PointPrefix(f.point) + t.address;
      host = t.address;
    }
  } else if (sender.found && !Trim(sender.rec.Text(user::DomainAddress(1))).empty()) {
    t.address = Trim(sender.rec.Text(user::DomainAddress(1)));
    // The point prefix is added when the sender is a point but the user's stored Fido address is a
    // node.
    if (f.point != 0 && GetAddress(sender.rec.Span(), user::fido::Address).point == 0)
      t.address = PointPrefix(f.point) + t.address;
    host = t.address;
    t.organization = organization;
  } else {
    t.address = FtnToDomainHost(f, ".") + FirstSystemDomain();
    host = t.address;
  }
  const std::string local = NameToLocalPart(name, true);
  if (userPart.empty()) userPart = local;
  const std::string own = Config().record.Byte(cfg::WorldRegistered) != 0
                              ? Trim(Config().record.Text(cfg::SystemUucpName))
                              : FirstSystemDomain();
  t.path = own;
  // The host is left out when it equals the own name, so own "sys" and host "sys" give "sys!joe".
  if (!host.empty() && host != own) t.path += "!" + host;
  t.path += "!" + userPart;
  // An address without "@" becomes local@address, with the local part made from the sender's name.
  if (t.address.find('@') == std::string::npos) t.address = local + "@" + t.address;
  if (t.organization.empty()) t.organization = TrimRight(Config().record.Text(cfg::Organization));
  if (LogSwitchOn(kLogAddressTranslation))
    LogIndented("Translation: \"" + name + "\"%" + FtnAddrToStr(f) + " -> " + t.address);
  return t;
}

// Pieces of the stored lines (up to and including each carriage return) are written out with
// no more than width characters between line ends, broken at the last blank that fits.
void WrapBody(int stored) {
  const size_t width = size_t(ClampLineWrap(uint8_t(stored)));
  CurrentMessage& m = Msg();
  LineList out;
  std::string current;
  auto endLine = [&] {
    out.AddText(current);
    current.clear();
  };
  for (const std::string& line : m.body) {
    size_t start = 0;
    while (start < line.size()) {
      const size_t cr = line.find('\r', start);
      const size_t end = cr == std::string::npos ? line.size() : cr;
      std::string piece = line.substr(start, end - start);
      start = cr == std::string::npos ? line.size() : cr + 1;
      // A full line is ended before the piece is added, so room below is always at least 1.
      if (current.size() == width) endLine();
      while (piece.size() + current.size() > width) {
        const size_t room = width - current.size();
        // Finds the last blank within the room, and that blank is dropped at the break. With width
        // 50, an empty line and a 70-character piece whose last fitting blank is at 45, 45
        // characters go out and 24 remain.
        const size_t blank = piece.rfind(' ', room - 1);
        if (blank != std::string::npos) {
          current += piece.substr(0, blank);
          piece.erase(0, blank + 1);
        } else {
          current += piece.substr(0, room);
          piece.erase(0, room);
        }
        endLine();
      }
      current += piece;
      // A piece without a carriage return stays open, so the next stored line continues it.
      if (cr != std::string::npos) endLine();
    }
  }
  if (!current.empty()) out.Add(current);
  // The text size changes by the difference of the totals; for example, it grows by 3 when
  // wrapping adds three line ends.
  m.textSize += out.Total() - m.body.Total();
  m.body = std::move(out);
}

}  // namespace korv
