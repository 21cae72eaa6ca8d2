// CRC-32 (reflected, polynomial EDB88320h) without inversion at either end: callers pass the
// start value their file format uses and store the result unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

namespace korv {

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count);

}  // namespace korv
