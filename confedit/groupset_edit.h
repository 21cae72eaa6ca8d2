// The group membership dialog: the groups in a set, and on Ins the groups not in it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korv::confedit {

// 26 characters: the k-th letter where group k is in the set, a blank where it is not.
std::string GroupLettersText(uint32_t set);
// "A: [READ-ONLY] description" for group 1-26, from the group description base.
std::string GroupLine(int group);

// Runs the dialog on the caller's set and returns its letters text afterwards.
std::string GroupSetEdit(uint32_t& set, std::string_view title, std::string_view emptyText, uint16_t topicChosen,
                         uint16_t topicOthers);

}  // namespace korv::confedit
