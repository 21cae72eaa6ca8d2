// Matching addresses against the system's own addresses (AKAs) of the configuration.
#pragma once
#include "core/ftnaddress.h"

namespace korv {

// AKA i (1-100) and its point net, from the loaded configuration.
FtnAddress ConfigAka(int i);
uint16_t ConfigAkaPointNet(int i);
// Whether AKA slot i holds numbers (a slot without them is empty), read without building the
// address: the matching loops skip the many empty slots this way.
bool ConfigAkaUsed(int i);

// One of our addresses, directly or in its point-net form.
bool FtnIsOurAka(const FtnAddress& a);

struct BestAka {
  int number = 1;
  FtnAddress aka;
};
// The AKA closest to a destination (domain, zone, point net, net, node, point); AKA 1 when
// nothing matches. Empty slots take no part.
BestAka FtnBestAka(const FtnAddress& destination);

// The other form of a point address: point-net/point <-> zone:net/node.point. False (and the
// all-zero address) when the best AKA has no point net or the address fits neither form.
bool FtnPointConvert(const FtnAddress& a, FtnAddress& converted);

}  // namespace korv
