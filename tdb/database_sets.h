// Sets stored in database records: the SEEN-BY AKAs of an area (AKA 1-100 as a 13-byte bit
// set) and the 26 area groups A-Z (bit k of a 32-bit value stands for letter "A" + k).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace korv {

inline constexpr int kAkaSetAkas = 100;
using AkaSet = std::array<uint8_t, 13>;

// AKA numbers outside 1-100 are never members; adding or removing them changes nothing.
void AkaSetAdd(AkaSet& set, int aka);
void AkaSetRemove(AkaSet& set, int aka);
bool AkaSetTest(const AkaSet& set, int aka);
// The set becomes that one AKA (every other bit cleared).
void AkaSetOnly(AkaSet& set, int aka);

using GroupSet = uint32_t;
inline constexpr int kGroupCount = 26;
inline constexpr GroupSet kAllGroups = 0x03FFFFFF;

// Groups are named by the letters "A" to "Z"; any other character is no group.
void GroupSetAdd(GroupSet& set, char group);
void GroupSetRemove(GroupSet& set, char group);
bool GroupSetTest(GroupSet set, char group);
// 26 characters: the letter of each member group, a blank for each other group.
std::string GroupSetText(GroupSet set);

}  // namespace korv
