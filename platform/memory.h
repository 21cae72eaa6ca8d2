// The host's figure of free memory, which the memory guard works from.
#pragma once
#include <cstdint>
#include <optional>

namespace korv {

// MemAvailable from /proc/meminfo, or sysinfo's free RAM when that is missing; in bytes.
uint64_t FreeMemoryBytes();
// Tests set a fixed figure; nullopt returns to the host's.
void SetFreeMemoryOverride(std::optional<uint64_t> bytes);
// Whether a buffer sized from a file's length may be taken: at most half of the free memory, so
// that a damaged or sparse file of many gigabytes is refused instead of ending the run.
inline bool MemoryHolds(uint64_t bytes) { return bytes <= FreeMemoryBytes() / 2; }

}  // namespace korv
