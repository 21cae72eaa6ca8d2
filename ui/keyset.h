// A set of key codes (ui/keys.h): the extra keys that end a list, or leave a field like Enter.
#pragma once
#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace korv {

class KeySet {
 public:
  KeySet() = default;
  KeySet(std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes) bits_.set(code);
  }
  bool Has(uint8_t code) const { return bits_.test(code); }
  void Add(uint8_t code) { bits_.set(code); }

 private:
  std::bitset<256> bits_;
};

}  // namespace korv
