#include "util/link_io.h"

#include <span>

#include "core/bytes.h"

namespace korv::util {

void LinkMap::Put(uint64_t offset, uint32_t value) {
  if (uint8_t* b = map_.At(offset, 4)) PutDword(std::span<uint8_t>(b, 4), 0, value);
}

}  // namespace korv::util
