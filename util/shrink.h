// Cutting old history out of the log and the statistics file, keeping DaysToKeep days.
#pragma once
#include <cstdint>

namespace korv::util {

// Interactive: started from the menu (messages in boxes, a key ends it); otherwise from the
// command line (messages go to the log).
void ShrinkLog(bool interactive, uint8_t daysToKeep);
void ShrinkStatistics(bool interactive, uint8_t daysToKeep);

}  // namespace korv::util
