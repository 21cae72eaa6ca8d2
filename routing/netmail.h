// Netmail routing: what the gateway does with the netmail in the current message. Every
// decision is a log line; the last one begins "Target: " or reads "For AreaFix".
#pragma once
#include <string_view>

#include "core/ftnaddress.h"
#include "routing/routetables.h"

namespace korv {

// A message is routed at most twice (its routing counter) before it counts as a loop; bounces
// made while routing are routed inside this call, to a depth of at most kMaxRoutingDepth.
inline constexpr int kMaxRoutingDepth = 4;

void RouteNetmail();

// The MAP-FIDO step alone: applies the first entry that fires to the current message.
void ApplyMapFido();
// The first MAP-FIDO entry whose from name is the to-name (any case) and whose from address,
// when it has one, is the to-address; null when none fires.
const MapEntry* MapFidoFiring(const FtnAddress& to, std::string_view toName);

// The "Applied mapping statements" log switch (or debug for all switches).
bool LogMappingOn();

}  // namespace korv
