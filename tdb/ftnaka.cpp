/*
 * Picks, among the configured AKAs, the one that best fits a destination, and converts point
 * addresses between their two forms. Each AKA is read from the loaded configuration record, and
 * every loop skips empty slots, whose four numbers are all zero. FtnPointConvert relies on
 * FtnBestAka to choose the AKA whose point net it uses.
 */
#include "tdb/ftnaka.h"

#include <algorithm>
#include <cstring>

#include "tdb/config.h"
#include "core/text.h"

namespace korv {

namespace {

bool PointNetMatches(uint16_t pointNet, const FtnAddress& dest) {
  return dest.net != 0 && pointNet == dest.net;
}

// Any domain match scores 6 to 11, above the 0 to 5 of NumberScore, so a shared domain always
// outranks numbers alone. For example, AKA 2:280/3.0@fidonet against 2:280/3.1@fidonet scores 10,
// while without domains NumberScore gives 4.
int DomainScore(const FtnAddress& aka, uint16_t pointNet, const FtnAddress& dest) {
  if (dest.domain.empty() || UpperText(aka.domain) != UpperText(dest.domain)) return 0;
  // A destination zone of 0 matches any zone.
  if (aka.zone != dest.zone && dest.zone != 0) return 6;
  // A destination net equal to the AKA's point net adds one to the score.
  int score = PointNetMatches(pointNet, dest) ? 8 : 7;
  if (aka.net != dest.net) return score;
  if (aka.node != dest.node) return 9;
  return aka.point == dest.point ? 11 : 10;
}

int NumberScore(const FtnAddress& aka, uint16_t pointNet, const FtnAddress& dest) {
  if (aka.zone != dest.zone && dest.zone != 0) return 0;
  int score = PointNetMatches(pointNet, dest) ? 2 : 1;
  if (aka.net != dest.net) return score;
  if (aka.node != dest.node) return 3;
  return aka.point == dest.point ? 5 : 4;
}

}  // namespace

FtnAddress ConfigAka(int i) { return GetAddress(Config().record.Span(), cfg::FidoAka(i)); }

uint16_t ConfigAkaPointNet(int i) { return Config().record.Word(cfg::AkaPointNet(i)); }

bool ConfigAkaUsed(int i) {
  // Zone, net, node and point: the first eight bytes of the slot.
  uint64_t numbers = 0;
  std::memcpy(&numbers, Config().record.bytes.data() + cfg::FidoAka(i), sizeof numbers);
  return numbers != 0;
}

bool FtnIsOurAka(const FtnAddress& a) {
  for (int i = 1; i <= cfg::kAkaCount; ++i) {
    if (!ConfigAkaUsed(i)) continue;
    FtnAddress aka = ConfigAka(i);
    uint16_t pointNet = ConfigAkaPointNet(i);
    // Point-net form: AKA 2:280/3.7 with point net 20000 also answers to 2:20000/7.
    if (pointNet != 0 && aka.point != 0 && FtnAddrEqual(a, FtnAddress{aka.zone, pointNet, aka.point, 0, {}}))
      return true;
    if (FtnAddrEqual(a, aka)) return true;
  }
  return false;
}

BestAka FtnBestAka(const FtnAddress& destination) {
  BestAka best;
  best.aka = ConfigAka(1);
  int bestScore = 0;
  for (int i = 1; i <= cfg::kAkaCount; ++i) {
    if (!ConfigAkaUsed(i)) continue;
    FtnAddress aka = ConfigAka(i);
    uint16_t pointNet = ConfigAkaPointNet(i);
    int score = std::max(DomainScore(aka, pointNet, destination), NumberScore(aka, pointNet, destination));
    // Because the comparison is strict, the lower slot number stays on equal scores. When no slot
    // scores above 0, the result remains slot 1.
    if (score > bestScore) {
      bestScore = score;
      best.number = i;
      best.aka = aka;
    }
  }
  return best;
}

bool FtnPointConvert(const FtnAddress& a, FtnAddress& converted) {
  BestAka best = FtnBestAka(a);
  const FtnAddress& aka = best.aka;
  uint16_t pointNet = ConfigAkaPointNet(best.number);
  converted = FtnAddress{};
  if (pointNet == 0) return false;
  // For example, with best AKA 2:280/3 and point net 20000, 2:20000/7 becomes 2:280/3.7, and the
  // branch below maps it back. The result takes the AKA's domain.
  if (aka.zone == a.zone && pointNet == a.net && a.point == 0 && aka.point == 0) {
    converted = aka;
    converted.point = a.node;
    return true;
  }
  if (aka.zone == a.zone && aka.net == a.net && aka.node == a.node && a.point != 0 && aka.point == 0) {
    converted = aka;
    converted.net = pointNet;
    converted.node = a.point;
    converted.point = 0;
    return true;
  }
  return false;
}

}  // namespace korv
