/*
 * Keys each subject by a CRC-32 of its text after one leading "RE: " is removed, and turns the
 * entries added to SubjectChains into previous/next links. Links sorts a copy of the entries by
 * position, then walks them keeping, per key, the index of the last entry seen, so each message is
 * tied to the nearest earlier one with the same key.
 */
#include "util/link_chain.h"

#include <algorithm>
#include <unordered_map>

#include "core/crc32.h"
#include "core/text.h"

namespace korv::util {

uint32_t SubjectKey(std::string_view subject) {
  // "RE" matches in any letter case, but the colon and the space must be exact; only one prefix
  // goes, so "Re: Re: x" keys as "Re: x".
  if (subject.size() >= 4 && UpperChar(subject[0]) == 'R' && UpperChar(subject[1]) == 'E' && subject[2] == ':' &&
      subject[3] == ' ')
    subject.remove_prefix(4);
  return Crc32Update(0, subject.data(), subject.size());
}

std::vector<ChainLink> SubjectChains::Links() const {
  const auto byPosition = [](const Entry& a, const Entry& b) { return a.position < b.position; };
  // A copy, so Links stays const; the stable sort keeps Add order among entries of equal position
  // and is skipped when they already come sorted.
  std::vector<Entry> sorted = entries_;
  if (!std::is_sorted(sorted.begin(), sorted.end(), byPosition))
    std::stable_sort(sorted.begin(), sorted.end(), byPosition);
  // Each message is linked to the last one before it with its key.
  std::vector<ChainLink> all(sorted.size());
  std::unordered_map<uint32_t, uint32_t> lastOf;
  for (uint32_t i = 0; i < sorted.size(); ++i) {
    const Entry& e = sorted[i];
    all[i] = {e.position, 0, 0, false, false, e.added};
    if (e.key == 0) continue;
    // A new key stores i and links nothing; otherwise it->second is the previous entry. Keys at
    // positions 3, 5, 9 give 3→5, 5→3 and 9, 9→5.
    auto [it, first] = lastOf.try_emplace(e.key, i);
    if (first) continue;
    ChainLink& before = all[it->second];
    before.next = e.id;
    before.hasNext = true;
    all[i].previous = sorted[it->second].id;
    all[i].hasPrevious = true;
    it->second = i;
  }
  // Drops key-0 entries and keys met only once.
  std::erase_if(all, [](const ChainLink& l) { return !l.hasPrevious && !l.hasNext; });
  return all;
}

}  // namespace korv::util
