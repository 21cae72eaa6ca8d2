// Importing *.MSG netmail into a Squish or JAM netmail area.
#pragma once
#include <string>

namespace korv::util {

// Moves every netmail of the netmail directory addressed to one of our addresses (or to the
// given one) and not meant for the gateway into the area's base; the file is deleted only once
// its message is stored and on disk (and not with noKill).
void ImportFidoMsgArea(const std::string& areaName, const std::string& addressText, bool noKill);

}  // namespace korv::util
