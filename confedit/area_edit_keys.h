// Pick-list keys of the area list. Keys from 65000 on are information rows, so areas with such
// record numbers are listed under a key no listed area uses. Areas are listed in record order
// and new ones are appended, so a spare key never belongs to an area listed later.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/picklist.h"

namespace korv::confedit {

class AreaKeyMap {
 public:
  AreaKeyMap() : nrOfKey_(kListInfoKeys, 0), used_(kListInfoKeys, false) {}
  // The key for a listed area; 0 when every key is taken (the area cannot be listed).
  uint16_t Assign(uint16_t nr) {
    uint16_t key = nr;
    if (nr >= kListInfoKeys || used_[nr]) {
      while (spare_ < kListInfoKeys && used_[spare_]) ++spare_;
      if (spare_ >= kListInfoKeys) return 0;
      key = uint16_t(spare_);
    }
    used_[key] = true;
    nrOfKey_[key] = nr;
    return key;
  }
  uint16_t Nr(uint16_t key) const { return key < kListInfoKeys ? nrOfKey_[key] : 0; }
  std::vector<uint16_t> Nrs(const std::vector<uint16_t>& keys) const {
    std::vector<uint16_t> nrs;
    for (uint16_t k : keys) nrs.push_back(Nr(k));
    return nrs;
  }

 private:
  std::vector<uint16_t> nrOfKey_;
  std::vector<bool> used_;
  uint32_t spare_ = 1;
};

}  // namespace korv::confedit
