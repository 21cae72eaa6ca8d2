/*
 * Bit operations on the AKA and group sets. Each one checks the member's range first, so an
 * out-of-range value leaves the set as it was and tests false.
 */
#include "tdb/database_sets.h"

namespace korv {

namespace {

bool ValidAka(int aka) { return aka >= 1 && aka <= kAkaSetAkas; }
// AKA n is bit (n-1)%8 of byte (n-1)/8. AKA 10 is bit 1 of byte 1, and AKA 100 is bit 3 of byte
// 12, the last byte.
uint8_t AkaBit(int aka) { return static_cast<uint8_t>(1u << ((aka - 1) % 8)); }

bool ValidGroup(char group) { return group >= 'A' && group <= 'Z'; }
// Group 'C' is bit 2, the value 4.
GroupSet GroupBit(char group) { return GroupSet{1} << (group - 'A'); }

}  // namespace

void AkaSetAdd(AkaSet& set, int aka) {
  if (ValidAka(aka)) set[(aka - 1) / 8] |= AkaBit(aka);
}

void AkaSetRemove(AkaSet& set, int aka) {
  if (ValidAka(aka)) set[(aka - 1) / 8] &= static_cast<uint8_t>(~AkaBit(aka));
}

bool AkaSetTest(const AkaSet& set, int aka) {
  return ValidAka(aka) && (set[(aka - 1) / 8] & AkaBit(aka)) != 0;
}

void AkaSetOnly(AkaSet& set, int aka) {
  set.fill(0);
  AkaSetAdd(set, aka);
}

void GroupSetAdd(GroupSet& set, char group) {
  if (ValidGroup(group)) set |= GroupBit(group);
}

void GroupSetRemove(GroupSet& set, char group) {
  if (ValidGroup(group)) set &= ~GroupBit(group);
}

bool GroupSetTest(GroupSet set, char group) {
  return ValidGroup(group) && (set & GroupBit(group)) != 0;
}

std::string GroupSetText(GroupSet set) {
  std::string text(kGroupCount, ' ');
  for (int k = 0; k < kGroupCount; ++k)
    if (set & (GroupSet{1} << k)) text[k] = static_cast<char>('A' + k);
  return text;
}

}  // namespace korv
