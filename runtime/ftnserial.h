// The run's serial number (MSGIDs, unique file names) and the program's fixed lines.
#pragma once
#include <cstdint>
#include <string>

#include "core/ftnaddress.h"

namespace korv {

// Seeds the serial from the timer ticks since midnight and today's day and month.
void FtnSeedSerial();
// Sets the serial directly (tests, and a deterministic seed).
void FtnSetSerial(uint32_t value);
// The next serial as eight lower-case hexadecimal digits.
std::string FtnNextSerial();

// "--- Korvane 0.92 gamma"
std::string FtnTearLine();
// The ^ASPLIT kludge of part `part` of `total`, for a message from `origin`.
std::string FtnSplitKludge(int part, int total, const FtnAddress& origin);

}  // namespace korv
