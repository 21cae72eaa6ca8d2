// Upgrading the record files of the current directory to the current versions.
#pragma once
#include <array>
#include <cstdint>

#include "upgrade/steps.h"

namespace korv::upgrade {

struct FileEntry {
  const char* name;    // without extension
  const char* prefix;  // header text before the two version digits
  int oldest;
  int current;
  // Record size by version; 0 where a version never existed.
  std::array<uint16_t, 18> recordSize;
  Conversion convert;
};

extern const std::array<FileEntry, 6> kFiles;

// Upgrades one file (test mode: the work file only); prints what happens. False when the file
// could not be replaced (the old file stays) or an interrupted upgrade could not be completed.
bool UpgradeFile(const FileEntry& entry, bool testMode);

}  // namespace korv::upgrade
