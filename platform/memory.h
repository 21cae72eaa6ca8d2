// The host's figure of free memory, which the memory guard works from.
#pragma once
#include <cstdint>
#include <optional>

namespace korv {

// MemAvailable from /proc/meminfo, or sysinfo's free RAM when that is missing; in bytes.
uint64_t FreeMemoryBytes();
// Tests set a fixed figure; nullopt returns to the host's.
void SetFreeMemoryOverride(std::optional<uint64_t> bytes);

}  // namespace korv
