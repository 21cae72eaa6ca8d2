/*
 * Builds lookup maps over the MAP-UUCP, SAVE and BOUNCE lists, so that routing finds the entry a
 * walk in list order would find without visiting every entry. BuildMailIndexes resets and refills
 * the shared g_idx, whose values are positions in the RouteTables() lists, so it has to run again
 * whenever those lists change. MapUucpCandidates only narrows MAP-UUCP to entries that could fit;
 * its caller still tests each one.
 */
#include "routing/email_index.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/text.h"
#include "routing/mailaddress.h"
#include "routing/routetables.h"

namespace korv {

namespace {

// MAP-UUCP keys: "E" + domain + user of an e-mail from side, "D" + a plain from name (matched
// against the domain), "U" + a plain from name (matched against the user).
std::string Key(char kind, std::string_view a, std::string_view b = {}) {
  // The \x01 separator keeps "AB"+"C" apart from "A"+"BC"; D and U keys have an empty second part.
  return std::string(1, kind) + std::string(a) + '\x01' + std::string(b);
}

// Looked up by views into the address: no text is copied per lookup.
struct ViewHash {
  using is_transparent = void;
  // With is_transparent and std::equal_to<>, find accepts a string_view, which FirstBounceIn uses
  // for each slice of the address.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PatternMap = std::unordered_map<std::string, uint32_t, ViewHash, std::equal_to<>>;

struct MailIndexes {
  std::unordered_map<std::string, std::vector<uint32_t>> mapUucp;
  std::unordered_map<std::string, uint32_t> save;
  std::map<size_t, PatternMap> bounceByLength;
  std::vector<uint32_t> saveFrom, bounceFrom;  // the ...FROM entries, in list order
};
MailIndexes g_idx;

void IndexMapUucp() {
  const auto& list = RouteTables().mapUucp;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const MapEntry& e = list[i];
    if (e.direction == kMapFidoToUucp) continue;
    const MailParts from = SplitMailAddress(e.fromName);
    if (from.style != kLocalStyle && from.style != kDomainStyle) continue;
    const std::string eu = UpperText(from.user), ed = UpperText(from.domain);
    if (e.fromKind == kMapEmail) g_idx.mapUucp[Key('E', ed, eu)].push_back(i);
    if (e.fromKind == kMapPlainName) {
      g_idx.mapUucp[Key('D', eu)].push_back(i);
      if (ed != eu) g_idx.mapUucp[Key('D', ed)].push_back(i);  // the rule to an e-mail address matches D to ED
      g_idx.mapUucp[Key('U', UpperText(e.fromName))].push_back(i);
    }
  }
}

}  // namespace

void BuildMailIndexes() {
  g_idx = MailIndexes{};
  IndexMapUucp();
  const RoutingTables& t = RouteTables();
  for (uint32_t i = 0; i < t.saves.size(); ++i) {
    // Duplicate SAVE patterns keep the earliest entry because emplace never replaces; empty
    // patterns are never indexed.
    if (t.saves[i].from) g_idx.saveFrom.push_back(i);
    else if (!t.saves[i].pattern.empty()) g_idx.save.emplace(t.saves[i].pattern, i);
  }
  for (uint32_t i = 0; i < t.bounces.size(); ++i) {
    if (t.bounces[i].from) g_idx.bounceFrom.push_back(i);
    else if (!t.bounces[i].pattern.empty())
      g_idx.bounceByLength[t.bounces[i].pattern.size()].emplace(t.bounces[i].pattern, i);
  }
}

const std::vector<uint32_t>& SaveFromEntries() { return g_idx.saveFrom; }
const std::vector<uint32_t>& BounceFromEntries() { return g_idx.bounceFrom; }

std::vector<uint32_t> MapUucpCandidates(const std::string& u, const std::string& d) {
  std::vector<uint32_t> out;
  for (const std::string& key : {Key('E', d, u), Key('D', d), Key('U', u)})
    if (const auto it = g_idx.mapUucp.find(key); it != g_idx.mapUucp.end())
      out.insert(out.end(), it->second.begin(), it->second.end());
  // A plain-name entry sits under both a D and a U key, so sorting and dropping duplicates gives
  // each position once, in list order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

uint32_t FirstSaveFor(const std::string& upperAddress) {
  const auto it = g_idx.save.find(upperAddress);
  return it == g_idx.save.end() ? UINT32_MAX : it->second;
}

uint32_t FirstBounceIn(const std::string& a) {
  uint32_t best = UINT32_MAX;
  for (const auto& [length, patterns] : g_idx.bounceByLength) {
    // Lengths come in ascending order, so once a pattern is longer than the address no later one
    // can occur. For a 10-character address and a pattern length of 3, eight slices are looked up;
    // the smallest position over all lengths wins.
    if (length > a.size()) break;
    for (size_t at = 0; at + length <= a.size(); ++at)
      if (const auto it = patterns.find(std::string_view(a).substr(at, length)); it != patterns.end())
        best = std::min(best, it->second);
  }
  return best;
}

}  // namespace korv
