// The pick list of the configured AKAs, as the user, list and group editors offer it.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace korv::confedit {

struct AkaPickList {
  int column, row, width, height;
  uint8_t placement;
  std::string_view title;
  uint16_t topic;
  // "Automatic" (0) first; without it an empty table offers "0" as AKA 1.
  bool automatic = false;
};

// The chosen AKA number, or nothing on Esc; current is shown as chosen when it is listed.
std::optional<uint8_t> AkaPick(const AkaPickList& list, uint8_t current);

}  // namespace korv::confedit
