// Completing a replacement of database files that a killed program left halfway.
#pragma once
#include <string>

namespace korv {

// The intent file of the pack, in the system directory.
inline constexpr char kPackIntentFile[] = "PACK.$$S";

// Completes the interrupted pack or upgrade found in dir, unless the program doing it still
// runs (it holds the area base's lock). Logs one line per completed replacement.
void DbCompleteInterruptedSwaps(const std::string& dir);

}  // namespace korv
