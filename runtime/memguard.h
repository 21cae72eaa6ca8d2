// Large buffers and block copies between open files.
#pragma once
#include <cstdint>

namespace korv {

// Whether a buffer of at least minimum (ideally wanted) bytes may be taken, keeping a reserve
// of 10000 bytes; size receives what may be used. Logs a warning and returns false when free
// memory is below the reserve.
bool CalcMaxAllowedMem(uint32_t& size, uint32_t minimum, uint32_t wanted);

// Copies count bytes from position of source to the current position of target in chunks of
// 65000 bytes. False on any read or write error or when the source ends early; the failure
// is reported through ReportDosError.
bool CopyFileBlocks(int source, int target, int64_t position, int64_t count);

}  // namespace korv
