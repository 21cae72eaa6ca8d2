#include "routing/domainroute.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/ftnaddress.h"
#include "core/text.h"
#include "routing/mailaddress.h"
#include "routing/routetables.h"

namespace korv {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

template <typename Map>
uint32_t Find(const Map& map, std::string_view key) {
  const auto it = map.find(std::string(key));
  return it == map.end() ? kNone : it->second;
}

// The first entry of DomainRouteList that fits X, found through the index: ".TAIL" fits X and
// its sub-domains; "*?TAIL" any X at least as long as the pattern that ends in TAIL (the second
// character is never looked at); any other pattern X itself.
uint32_t FirstFitting(std::string_view x) {
  const auto& idx = RouteTables().domainIndex;
  uint32_t best = Find(idx.plain, x);
  for (size_t at = 0; at <= x.size(); ++at) {
    const std::string_view tail = x.substr(at);
    if (at == 0 || x[at - 1] == '.') best = std::min(best, Find(idx.dot, tail));
    const auto star = idx.star.find(std::string(tail));
    if (star == idx.star.end()) continue;
    for (const auto& [index, length] : star->second)
      if (x.size() >= length) {
        best = std::min(best, index);
        break;
      }
  }
  return best;
}

// P<point>.<plain pattern>: a point of the user the plain pattern names.
DomainRoute PointPrefixMatch(std::string_view x) {
  const size_t dot = x.find('.');
  if (!x.starts_with('P') || dot == std::string::npos || dot == 1) return {};
  const std::optional<uint16_t> point = FtnParseNumber(x.substr(1, dot - 1));
  if (!point) return {};
  const uint32_t i = Find(RouteTables().domainIndex.plain, x.substr(dot + 1));
  if (i == kNone) return {};
  return {RouteTables().domainRoutes[i].user, *point};
}

DomainRoute DomainMatch(const std::string& x) {
  const uint32_t i = FirstFitting(x);
  if (i != kNone) return {RouteTables().domainRoutes[i].user, 0};
  return PointPrefixMatch(x);
}

}  // namespace

DomainRoute LookupDomainRoute(std::string& address) {
  std::string& a = address;
  if (const size_t at = a.rfind('@'); at != std::string::npos) a = a.substr(at + 1) + "!" + a.substr(0, at);
  DomainRoute result;
  const size_t first = a.find('!');
  if (first != std::string::npos) {
    const std::string h1 = UpperText(a.substr(0, first));
    const size_t second = a.find('!', first + 1);
    if (second != std::string::npos) {
      const std::string h2 = UpperText(a.substr(first + 1, second - first - 1));
      if (IsOwnDomain(h1)) {
        a.erase(0, first + 1);
        result = DomainMatch(h2);
      } else {
        result = DomainMatch(h1);
      }
    } else if (!IsOwnDomain(h1)) {
      result = DomainMatch(h1);
    }
  }
  const MailParts p = SplitMailAddress(a);
  if (p.style != kLocalStyle) a = p.user + "@" + p.domain;
  return result;
}

}  // namespace korv
