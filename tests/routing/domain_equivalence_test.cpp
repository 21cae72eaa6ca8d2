// The domain index against the walk it replaces: generated patterns of every kind, generated
// hosts, and the answer of a literal walk over DomainRouteList for every one of them.
#include <gtest/gtest.h>

#include <random>

#include "core/text.h"
#include "routing/domainroute.h"
#include "routing/routetables.h"
#include "tests/routing/routing_fixture.h"

namespace korv {
namespace {

bool Ends(std::string_view x, std::string_view tail) { return x.size() >= tail.size() && x.ends_with(tail); }

// The literal walk: longest pattern first, the first that fits wins.
uint16_t WalkDomainRoutes(const std::string& x) {
  for (const DomainRouteEntry& e : RouteTables().domainRoutes) {
    const std::string& p = e.pattern;
    bool fits = p == x;
    if (p.starts_with('.')) {
      const std::string_view tail = std::string_view(p).substr(1);
      fits = Ends(x, tail) && (x.size() == tail.size() || x[x.size() - tail.size() - 1] == '.');
    } else if (p.starts_with('*')) {
      fits = x.size() >= p.size() && Ends(x, std::string_view(p).substr(std::min<size_t>(2, p.size())));
    }
    if (fits) return e.user;
  }
  return 0;
}

TEST(DomainIndex, AgreesWithTheWalk) {
  ResetRoutingTables();
  std::mt19937 rng(7);
  const std::vector<std::string> labels = {"A", "B", "AB", "EXAMPLE", "ORG", "X", "XEXAMPLE", ""};
  auto pick = [&] { return labels[rng() % labels.size()]; };
  auto host = [&] {
    std::string h = pick();
    for (int parts = int(rng() % 3); parts > 0; --parts) h += "." + pick();
    return h;
  };
  for (uint16_t user = 1; user <= 300; ++user) {
    const std::string h = host();
    switch (rng() % 4) {
      case 0: DomainRouteAdd("." + h, user); break;
      case 1: DomainRouteAdd("*" + std::string(1, "X.?"[rng() % 3]) + h, user); break;
      default: DomainRouteAdd(h, user); break;
    }
  }
  FinishDomainRoutes();
  for (int i = 0; i < 5000; ++i) {
    const std::string h = host();
    std::string address = "joe@" + h;
    const DomainRoute found = LookupDomainRoute(address);
    if (found.point != 0) continue;  // the P<point>. prefix is not part of the walk
    EXPECT_EQ(found.user, WalkDomainRoutes(h)) << h;
  }
  ResetRoutingTables();
}

}  // namespace
}  // namespace korv
