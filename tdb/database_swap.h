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

// The intent file of a setup load (krvconf SETUP_LOAD), in the system directory.
inline constexpr char kSetupIntentFile[] = "SETUP.$$S";

// A setup load's replacements, by bare name: the configuration and the five databases, each
// from its work file (X.$$$), the configuration first; the old files are dropped.
const std::vector<Replacement>& DbSetupReplacements();

// Completes the interrupted pack, setup load or upgrade found in dir, unless the program doing it still
// runs (it holds the area base's lock). Logs one line per completed replacement. False (logged)
// when an intent file there cannot be trusted or completed: the databases must not be opened.
bool DbCompleteInterruptedSwaps(const std::string& dir);

}  // namespace korv
