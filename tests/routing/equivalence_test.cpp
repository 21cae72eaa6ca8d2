// The lookup maps against the walks they replace: generated tables, generated addresses, and
// the answer of a literal walk over the list for every one of them.
#include <gtest/gtest.h>

#include <list>
#include <random>

#include "core/text.h"
#include "routing/ftnroute.h"
#include "routing/netmail.h"
#include "tests/routing/routing_fixture.h"

namespace korv {
namespace {

using test::RoutingTest;

// The netmail route as the list walk finds it: only kinds above the best so far are looked
// at, and an exact entry ends the walk.
FidoRoute WalkFidoRoutes(const FtnAddress& a) {
  FidoRoute r;
  int best = 0;
  for (const FidoRouteEntry& e : RouteTables().fidoRoutes) {
    // A kind not above the best match so far is skipped, so among entries of one kind the first
    // match in the list keeps the route.
    if (e.kind <= best) continue;
    const FtnAddress& p = e.pattern;
    bool match = false;
    switch (e.kind) {
      case kRouteExact:
        // An exact entry must equal the whole address, point included, and wins at once.
        if (FtnAddrEqual(p, a)) return {kRoutedVia, e.target};
        break;
      // A node entry ignores the point, a net entry also the node, and a zone entry also the net.
      case kRouteNode: match = p.zone == a.zone && p.net == a.net && p.node == a.node; break;
      case kRouteNet: match = p.zone == a.zone && p.net == a.net; break;
      case kRouteZone: match = p.zone == a.zone; break;
    }
    if (match) {
      r = {kRoutedVia, e.target};
      best = e.kind;
    }
  }
  return r;
}

int Level(const GateFilterEntry& e, const FtnAddress& a) {
  if (e.zone == kAnyPart) return 1;
  if (e.zone != a.zone) return 0;
  if (e.net == kAnyPart) return 2;
  if (e.net != a.net) return 0;
  if (e.node == kAnyPart) return 3;
  if (e.node != a.node) return 0;
  if (e.point == kAnyPart) return 4;
  return e.point == a.point ? 5 : 0;
}

bool WalkGate(const FtnAddress& a, const std::string& name) {
  // Only entries without a name or with this exact name count, and the closest of them gives the
  // list's level.
  auto best = [&](const std::vector<GateFilterEntry>& list) {
    int level = 0;
    for (const GateFilterEntry& e : list)
      if (e.name.empty() || e.name == name) level = std::max(level, Level(e, a));
    return level;
  };
  const int forbid = best(RouteTables().forbidFido), allow = best(RouteTables().allowFido);
  // An address that neither list matches is allowed.
  if (forbid == 0 && allow == 0) return true;
  return forbid != 5 && (allow == 5 || forbid < allow);
}

const MapEntry* WalkMapFido(const FtnAddress& to, const std::string& toName) {
  // The first entry in list order wins. Names match without regard to case, and an entry with zone
  // 0 (no address) matches any address.
  for (const MapEntry& e : RouteTables().mapFido)
    if (UpperText(e.fromName) == UpperText(toName) && (e.fromAddress.zone == 0 || FtnAddrEqual(e.fromAddress, to)))
      return &e;
  return nullptr;
}

// The fixed seed gives every run the same tables and addresses. The small ranges make addresses
// and patterns collide often.
class Generated : public RoutingTest {
 protected:
  std::mt19937 rng{2026};
  // Both bounds are included.
  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); }
  std::string Address() {
    std::string s = std::to_string(Pick(1, 3)) + ":" + std::to_string(Pick(1, 4)) + "/" + std::to_string(Pick(1, 5));
    // One address in three gets a point from 0 to 2.
    if (Pick(0, 2) == 0) s += "." + std::to_string(Pick(0, 2));
    return s;
  }
  std::string Pattern() {
    // Zone wildcard, net wildcard, point wildcard, or a full address.
    switch (Pick(1, 4)) {
      case 1: return std::to_string(Pick(1, 3)) + ":*";
      case 2: return std::to_string(Pick(1, 3)) + ":" + std::to_string(Pick(1, 4)) + "/*";
      case 3: return std::to_string(Pick(1, 3)) + ":" + std::to_string(Pick(1, 4)) + "/" + std::to_string(Pick(1, 5)) + ".*";
      default: return Address();
    }
  }
  // The empty name stands for an entry without a name.
  std::string Name() { return std::vector<std::string>{"", "ann", "BOB", "Cy"}[size_t(Pick(0, 3))]; }
};

TEST_F(Generated, LookupsAnswerAsTheWalks) {
  std::vector<std::string> users;
  for (int i = 0; i < 30; ++i) {
    users.push_back(Address());
    AddFido(users.back());
  }
  std::string route;
  for (int i = 0; i < 400; ++i) {
    switch (Pick(0, 3)) {
      case 0: {
        // Each route names one of the 30 known users as target, followed by one to four patterns.
        route += "ROUTE-FIDO " + users[size_t(Pick(0, 29))];
        for (int k = Pick(1, 4); k > 0; --k) route += " " + Pattern();
        break;
      }
      case 1: route += std::string(Pick(0, 1) ? "ALLOW" : "FORBID") + "-FIDO " + Pattern() + " " + Name(); break;
      // A bare "*" forbids every address.
      case 2: route += "FORBID-FIDO " + std::string(Pick(0, 1) ? "*" : Pattern()); break;
      default: {
        std::string from = "\"" + Name() + "\"";
        // Half of the mappings also name an address, the rest match by name alone.
        if (Pick(0, 1)) from += "%" + Address();
        route += "MAP-FIDO " + from + " \"to" + std::to_string(i) + "\"";
      }
    }
    route += "\r\n";
  }
  WriteRoute(route);
  Build();
  // These guards make sure the generated text yielded enough entries for the comparison to mean
  // anything.
  ASSERT_GT(RouteTables().fidoRoutes.size(), 200u);
  ASSERT_GT(RouteTables().mapFido.size(), 50u);
  for (int i = 0; i < 20000; ++i) {
    const FtnAddress a = FtnStrToAddr(Address());
    const FidoRoute indexed = FindFidoRoute(a), walked = WalkFidoRoutes(a);
    ASSERT_EQ(indexed.result, walked.result) << FtnAddrToStr(a);
    ASSERT_TRUE(FtnAddrEqual(indexed.via, walked.via)) << FtnAddrToStr(a);
    // The gate filter is given an upper-cased name; the map lookup gets the name as generated,
    // since its walk compares both sides upper-cased.
    const std::string name = UpperText(Name());
    ASSERT_EQ(IsGateAllowed(a, name), WalkGate(a, name)) << FtnAddrToStr(a) << " " << name;
    const std::string toName = Name();
    // The pointers are compared, so the lookup must return the very entry the walk finds, not an
    // equal one.
    ASSERT_EQ(MapFidoFiring(a, toName), WalkMapFido(a, toName)) << FtnAddrToStr(a) << " " << toName;
  }
}

// The domain table against inserting each pattern into a linked list before the first entry
// that is not longer.
TEST_F(Generated, DomainOrderAsListInsertion) {
  ResetRoutingTables();
  std::list<DomainRouteEntry> literal;
  for (int i = 0; i < 3000; ++i) {
    // A pattern of one repeated letter, 1 to 12 long, so equal patterns and equal lengths are
    // frequent.
    std::string pattern(size_t(Pick(1, 12)), char('a' + Pick(0, 25)));
    const uint16_t user = uint16_t(i + 1);
    DomainRouteAdd(pattern, user);
    auto at = literal.begin();
    while (at != literal.end() && at->pattern.size() > pattern.size()) ++at;
    // The table is expected to hold patterns upper-cased.
    literal.insert(at, DomainRouteEntry{UpperText(pattern), user});
  }
  // The table is only read after FinishDomainRoutes.
  FinishDomainRoutes();
  const std::vector<DomainRouteEntry>& built = RouteTables().domainRoutes;
  ASSERT_EQ(built.size(), literal.size());
  size_t i = 0;
  for (const DomainRouteEntry& e : literal) {
    EXPECT_EQ(built[i].pattern, e.pattern);
    EXPECT_EQ(built[i].user, e.user);
    ++i;
  }
}

}  // namespace
}  // namespace korv
