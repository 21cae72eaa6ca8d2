// Classifying the lines of a message as they arrive: control lines fill header fields and go
// to the kludge list, SEEN-BY and PATH lines are completed for the current area.
#pragma once
#include <string_view>

namespace korv {

// Stores one line of the message read in order; its class decides the list. With replaceTear
// (and the configuration's ReplaceTear on) a tear line becomes our own, and our AKAs are added
// to the SEEN-BY lines.
void FtnClassifyLine(bool replaceTear, std::string_view line);
// After the last line: stores an open SEEN-BY or PATH block, completed for the area.
void FtnClassifyEnd(bool replaceTear);

}  // namespace korv
