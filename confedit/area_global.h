// Changes of one property of many areas at once.
#pragma once
#include <cstdint>
#include <vector>

namespace korv::confedit {

// The menu of global changes, applied to these areas (the tagged ones, in list order).
void AreaGlobalChanges(const std::vector<uint16_t>& areas);

}  // namespace korv::confedit
