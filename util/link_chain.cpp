#include "util/link_chain.h"

#include <algorithm>
#include <unordered_map>

#include "core/crc32.h"
#include "core/text.h"

namespace korv::util {

uint32_t SubjectKey(std::string_view subject) {
  if (subject.size() >= 4 && UpperText(subject.substr(0, 4)) == "RE: ") subject.remove_prefix(4);
  return Crc32Update(0, subject.data(), subject.size());
}

std::vector<ChainLink> SubjectChains::Links() const {
  std::vector<Entry> sorted = entries_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
  // Chains in the order of their first message; members in position order.
  std::unordered_map<uint32_t, size_t> chainOf;
  std::vector<std::vector<uint32_t>> chains;
  for (const Entry& e : sorted) {
    if (e.key == 0) continue;
    auto [it, fresh] = chainOf.emplace(e.key, chains.size());
    if (fresh) chains.emplace_back();
    chains[it->second].push_back(e.position);
  }
  std::vector<ChainLink> links;
  for (const std::vector<uint32_t>& chain : chains) {
    if (chain.size() < 2) continue;
    for (size_t i = 0; i < chain.size(); ++i) {
      bool hasPrevious = i > 0, hasNext = i + 1 < chain.size();
      links.push_back({chain[i], hasPrevious ? chain[i - 1] : 0, hasNext ? chain[i + 1] : 0, hasPrevious, hasNext});
    }
  }
  return links;
}

}  // namespace korv::util
