/*
 * Answers the FTN address questions netmail routing asks: own node or point, point-net to 4D form,
 * whether a sender may pass the gate, whether an address is force-packed, and which ROUTE-FIDO
 * target serves it. All of these read maps prebuilt in RouteTables(). NewNetmail fills the current
 * message with a fresh netmail, turning a point-net destination into 4D form before writing the
 * INTL and point kludges from it.
 */
#include "routing/ftnroute.h"

#include <algorithm>

#include "core/text.h"
#include "routing/routeclock.h"
#include "routing/routetables.h"
#include "runtime/ftndate.h"
#include "runtime/ftnserial.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/ftnaka.h"

namespace korv {

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TwoDigits(int v) { return PadLeftZero(std::to_string(v), 2); }

// Wildcard parts are zero, so the net-level key of 2:280/5.1 is the key of 2:280/0.0.
uint64_t Key(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  return AddressKey(FtnAddress{zone, net, node, point, {}});
}

// Checks from most specific (5, exact) to least (1, any zone) and returns the first hit; 0 means
// no entry applies.
int GroupLevel(const GateLevels& g, const FtnAddress& a) {
  if (g.exact.count(Key(a.zone, a.net, a.node, a.point))) return 5;
  if (g.nodes.count(Key(a.zone, a.net, a.node, 0))) return 4;
  if (g.nets.count(Key(a.zone, a.net, 0, 0))) return 3;
  if (g.zones.count(Key(a.zone, 0, 0, 0))) return 2;
  return g.anyZone ? 1 : 0;
}

// The best level of the entries without a name and of those with this name.
int BestLevel(const std::unordered_map<std::string, GateLevels>& byName, const FtnAddress& a,
              std::string_view name) {
  int best = 0;
  // Entries with an empty name apply to every sender and named ones only to that name; the higher
  // level wins.
  if (auto it = byName.find(std::string()); it != byName.end()) best = GroupLevel(it->second, a);
  if (!name.empty())
    if (auto it = byName.find(std::string(name)); it != byName.end()) best = std::max(best, GroupLevel(it->second, a));
  return best;
}

std::string PointKludge(std::string_view name, uint16_t point) {
  return "\x01" + std::string(name) + " " + std::to_string(point);
}

}  // namespace

bool IsOwnNodeOrPoint(const FtnAddress& a) {
  for (int i = 1; i <= cfg::kAkaCount; ++i) {
    if (!ConfigAkaUsed(i)) continue;
    const FtnAddress aka = ConfigAka(i);
    if (aka.zone != a.zone) continue;
    // The point of a is not compared, so any point of one of our nodes counts too.
    if (a.net == aka.net && a.node == aka.node && aka.point == 0) return true;
    const uint16_t pointNet = ConfigAkaPointNet(i);
    if (pointNet != 0 && a.net == pointNet && a.point == 0) return true;
  }
  return false;
}

void PointNetTo4D(FtnAddress& a) {
  if (a.point != 0) return;
  for (int i = 1; i <= cfg::kAkaCount; ++i) {
    if (!ConfigAkaUsed(i)) continue;
    const uint16_t pointNet = ConfigAkaPointNet(i);
    if (pointNet == 0 || pointNet != a.net) continue;
    const FtnAddress aka = ConfigAka(i);
    // With an AKA 2:280/5 whose point net is 20000, 2:20000/7 becomes 2:280/5.7; the first used
    // AKA with that point net decides.
    a.point = a.node;
    a.net = aka.net;
    a.node = aka.node;
    return;
  }
}

bool IsGateAllowed(const FtnAddress& a, std::string_view upperName) {
  const RoutingTables& t = RouteTables();
  const int forbid = BestLevel(t.forbidLevels, a, upperName);
  const int allow = BestLevel(t.allowLevels, a, upperName);
  if (forbid == 0 && allow == 0) return true;
  // With no entry at all the sender passes. An exact forbid always blocks, and an exact allow
  // otherwise passes; beyond that, allow must be more specific. Forbid at net (3) with allow at
  // node (4) passes, while equal levels do not.
  return forbid != 5 && (allow == 5 || forbid < allow);
}

bool IsForcePacked(const FtnAddress& a) { return RouteTables().forcePackSet.count(AddressKey(a)) != 0; }

// An exact entry anywhere wins; otherwise the first entry of the most specific kind that
// matches, which is what a walk that only looks at more specific kinds than found so far gives.
FidoRoute FindFidoRoute(const FtnAddress& a) {
  FidoRoute r;
  // Under FidoSystem 1 the mailer routes by itself, unless FORCEPACK names this exact address.
  if (Config().record.Byte(cfg::FidoSystem) == 1 && !IsForcePacked(a)) {
    r.result = kMailerRoutes;
    return r;
  }
  const RoutingTables& t = RouteTables();
  const auto& idx = t.fidoIndex;
  const std::pair<const std::unordered_map<uint64_t, uint32_t>*, uint64_t> tries[] = {
      {&idx.exact, Key(a.zone, a.net, a.node, a.point)},
      {&idx.node, Key(a.zone, a.net, a.node, 0)},
      {&idx.net, Key(a.zone, a.net, 0, 0)},
      {&idx.zone, Key(a.zone, 0, 0, 0)},
  };
  // The first map, in the order exact, node, net, zone, that holds the key gives the target; none
  // leaves kNoRoute.
  for (const auto& [map, key] : tries) {
    if (auto it = map->find(key); it != map->end()) {
      r.result = kRoutedVia;
      r.via = t.fidoRoutes[it->second].target;
      return r;
    }
  }
  return r;
}

std::string MakeViaLine(const FtnAddress& aka) {
  const LocalTime now = RoutingNow();
  std::string product = FtnTearLine().substr(4);
  // (month + 11) % 12 turns month 1 into Jan and 12 into Dec; hours and minutes are padded to two
  // digits, the day is not.
  return "\x01Via " + product + " " + FtnAddrToStr(aka) + ", " + kMonths[(now.month + 11) % 12] + " " +
         std::to_string(now.day) + " " + std::to_string(now.year) + " at " + TwoDigits(now.hour) + ":" +
         TwoDigits(now.minute);
}

void NewNetmail(bool clear, const FtnAddress& from, FtnAddress to, std::string_view fromName,
                std::string_view toName, std::string_view subject) {
  // With clear false, the body and the date stay as they are, and the caller sets the date itself.
  if (clear) MsgsClear();
  PointNetTo4D(to);
  CurrentMessage& m = Msg();
  m.kind = kFidoNetmail;
  m.fromName = TrimRight(fromName);
  m.toName = TrimRight(toName);
  m.fromAddress = from;
  m.toAddress = to;
  m.subject = TrimRight(subject);
  m.attributes = 0x0101;
  if (clear) {
    const LocalTime now = RoutingNow();
    m.date = FtnDateStr(now.year, now.month, now.day, now.hour, now.minute, now.second);
  }
  // INTL carries the 3D forms, destination first, after the point-net conversion above.
  MsgsAddText(kKludgeLine, "\x01INTL " + FtnAddr3DToStr(to) + " " + FtnAddr3DToStr(from));
  if (to.point) MsgsAddText(kKludgeLine, PointKludge("TOPT", to.point));
  if (from.point) MsgsAddText(kKludgeLine, PointKludge("FMPT", from.point));
  MsgsAddText(kTrailerLine, FtnTearLine());
}

}  // namespace korv
