// SEEN-BY and PATH lines of echomail, completed for the area a message is stored in.
// Produced lines end in a carriage return.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class AreaRecord;

struct LastNet {
  std::string net;      // "280/" of the last word holding a "/", or empty
  size_t position = 0;  // index just after that "/" in the line
};
LastNet FtnLastNet(std::string_view line);

// The user the current message came from; its address is left out of SEEN-BY lines. NIL: none.
void FtnSetSourceUser(uint16_t userNr);

// The area's SEEN-BY addresses as one text ("280/1 5 281/7"), at most 255 characters.
std::string FtnBuildSeenBy(bool addOwn, const AreaRecord& area);
// The last SEEN-BY line with the area's addresses appended, broken into lines of about 70
// characters. An area's text is computed once per run.
std::vector<std::string> FtnMergeSeenBy(bool addOwn, const AreaRecord& area, uint16_t areaNumber,
                                        std::string_view lastLine);
// The last PATH line with the area's origin address added.
std::vector<std::string> FtnAddPath(std::string_view lastLine, const AreaRecord& area);

// Forgets every cached SEEN-BY text (tests, and a program that reopens its databases).
void FtnClearSeenByCache();

}  // namespace korv
