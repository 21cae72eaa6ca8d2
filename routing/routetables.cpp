/*
 * Holds the program's one RoutingTables and the Add functions that append an entry to its list and
 * update the matching lookup map in the same step. Key packs the four address numbers, 16 bits
 * each, into one 64-bit key, so the lookup maps and sets share one key form. Domain routes are the
 * exception to the immediate update: DomainRouteAdd only collects patterns by length, and
 * FinishDomainRoutes must run once afterwards to fill domainRoutes and domainIndex.
 */
#include "routing/routetables.h"

#include "core/text.h"

namespace korv {

namespace {

RoutingTables g_tables;

uint64_t Key(uint32_t zone, uint32_t net, uint32_t node, uint32_t point) {
  // For example, 2:5020/100.0 gives 0x0002139C00640000. Parts wider than 16 bits lose their high
  // bits.
  return (uint64_t{zone & 0xFFFF} << 48) | (uint64_t{net & 0xFFFF} << 32) | (uint64_t{node & 0xFFFF} << 16) |
         (point & 0xFFFF);
}

}  // namespace

RoutingTables& RouteTables() { return g_tables; }

// Assigning a fresh object also sets the GZIP batch letter back to 'g'.
void ResetRoutingTables() { g_tables = RoutingTables{}; }

// Only the netmail and domain routing lists and indexes are freed here. The other lists keep their
// entries.
void ReleaseRoutingTables() {
  g_tables.fidoRoutes = {};
  g_tables.fidoIndex = {};
  g_tables.domainRoutes = {};
  g_tables.domainIndex = {};
  g_tables.domainByLength = {};
}

uint64_t AddressKey(const FtnAddress& a) { return Key(a.zone, a.net, a.node, a.point); }

void DomainRouteAdd(std::string_view pattern, uint16_t user) {
  std::string upper = UpperText(pattern);
  auto& buckets = g_tables.domainByLength;
  // The bucket index is the length of the upper-cased pattern, so the vector grows to hold that
  // index.
  if (buckets.size() <= upper.size()) buckets.resize(upper.size() + 1);
  buckets[upper.size()].push_back({std::move(upper), user});
}

// Longest first; within one length the entry added last comes first, as inserting each new
// entry before the first one that is not longer would have placed it.
void FinishDomainRoutes() {
  auto& out = g_tables.domainRoutes;
  auto& buckets = g_tables.domainByLength;
  // Both loops run backwards. For example, adding "A.COM", "B.COM", ".X" gives B.COM, A.COM, .X.
  for (size_t len = buckets.size(); len-- > 0;)
    for (auto it = buckets[len].rbegin(); it != buckets[len].rend(); ++it) out.push_back(std::move(*it));
  buckets.clear();
  auto& idx = g_tables.domainIndex;
  for (uint32_t i = 0; i < out.size(); ++i) {
    const std::string& p = out[i].pattern;
    // emplace keeps the first index seen for a key, which is the same entry a walk from the front
    // would stop at. For example, ".FOO.COM" is keyed "FOO.COM", and "*.FOO.COM" is keyed
    // "FOO.COM" with length 9.
    if (p.starts_with('.')) idx.dot.emplace(p.substr(1), i);
    else if (p.starts_with('*')) idx.star[p.substr(std::min<size_t>(2, p.size()))].push_back({i, uint32_t(p.size())});
    else idx.plain.emplace(p, i);
  }
}

void FidoRouteAdd(const FidoRouteEntry& e) {
  // The new entry's index is the list size before the push. Later duplicates of a key leave the
  // index pointing at the first one.
  const uint32_t index = uint32_t(g_tables.fidoRoutes.size());
  g_tables.fidoRoutes.push_back(e);
  const FtnAddress& p = e.pattern;
  auto& idx = g_tables.fidoIndex;
  switch (e.kind) {
    case kRouteExact: idx.exact.emplace(Key(p.zone, p.net, p.node, p.point), index); break;
    // Node, net and zone keys zero the parts their kind ignores, so lookups must zero the same
    // parts. An unknown kind sits in the list but in no index.
    case kRouteNode: idx.node.emplace(Key(p.zone, p.net, p.node, 0), index); break;
    case kRouteNet: idx.net.emplace(Key(p.zone, p.net, 0, 0), index); break;
    case kRouteZone: idx.zone.emplace(Key(p.zone, 0, 0, 0), index); break;
    default: break;
  }
}

void MapFidoAdd(const MapEntry& e) {
  g_tables.mapFidoByName[UpperText(e.fromName)].push_back(uint32_t(g_tables.mapFido.size()));
  g_tables.mapFido.push_back(e);
}

void GateFilterAdd(bool forbid, const GateFilterEntry& e) {
  (forbid ? g_tables.forbidFido : g_tables.allowFido).push_back(e);
  GateLevels& l = (forbid ? g_tables.forbidLevels : g_tables.allowLevels)[e.name];
  // The level is set by the first "any" part, and the parts after it are not looked at.
  if (e.zone == kAnyPart) l.anyZone = true;
  else if (e.net == kAnyPart) l.zones.insert(Key(uint32_t(e.zone), 0, 0, 0));
  else if (e.node == kAnyPart) l.nets.insert(Key(uint32_t(e.zone), uint32_t(e.net), 0, 0));
  else if (e.point == kAnyPart) l.nodes.insert(Key(uint32_t(e.zone), uint32_t(e.net), uint32_t(e.node), 0));
  else l.exact.insert(Key(uint32_t(e.zone), uint32_t(e.net), uint32_t(e.node), uint32_t(e.point)));
}

void ForcePackAdd(const FtnAddress& a) {
  g_tables.forcePack.push_back(a);
  g_tables.forcePackSet.insert(AddressKey(a));
}

void SendFileAdd(const SendFileEntry& e) {
  g_tables.sendFiles.push_back(e);
  g_tables.sendFileNames.insert(e.name);
}

}  // namespace korv
