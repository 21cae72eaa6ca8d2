// Completing a replacement of database files that a killed program left halfway.
#pragma once
#include <string>
#include <vector>

#include "platform/swap.h"

namespace korv {

// The intent file of the pack, in the system directory.
inline constexpr char kPackIntentFile[] = "PACK.$$S";

// The pack's replacements, by bare name: each database from its work file, its old file kept
// as a backup.
const std::vector<Replacement>& DbPackReplacements();

// Completes the interrupted pack or upgrade found in dir, unless the program doing it still
// runs (it holds the area base's lock). Logs one line per completed replacement. False (logged)
// when an intent file there cannot be trusted or completed: the databases must not be opened.
bool DbCompleteInterruptedSwaps(const std::string& dir);

}  // namespace korv
