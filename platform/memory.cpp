/*
 * Reports free memory in bytes. A figure set by SetFreeMemoryOverride wins; otherwise MemAvailable
 * from /proc/meminfo is used, then sysinfo's free RAM.
 */
#include "platform/memory.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>

namespace korv {

namespace {
std::optional<uint64_t> g_override;

std::optional<uint64_t> MemAvailable() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return std::nullopt;
  char line[256];
  std::optional<uint64_t> kb;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long v = 0;
    // A line such as "MemAvailable: 812345 kB" converts; other lines convert nothing. The
    // kilobytes are multiplied by 1024 below.
    if (std::sscanf(line, "MemAvailable: %llu kB", &v) == 1) {
      kb = v;
      break;
    }
  }
  std::fclose(f);
  if (!kb) return std::nullopt;
  return *kb * 1024;
}
}  // namespace

uint64_t FreeMemoryBytes() {
  if (g_override) return *g_override;
  if (auto avail = MemAvailable()) return *avail;
  struct sysinfo si {};
  // 0 when sysinfo fails, so MemoryHolds then refuses any non-zero size.
  if (sysinfo(&si) != 0) return 0;
  return static_cast<uint64_t>(si.freeram) * si.mem_unit;
}

void SetFreeMemoryOverride(std::optional<uint64_t> bytes) { g_override = bytes; }

}  // namespace korv
