/*
 * A fixed time, once set, replaces the local clock until an empty optional clears it.
 */
#include "routing/routeclock.h"

namespace korv {

namespace {
std::optional<LocalTime> g_fixed;
}  // namespace

LocalTime RoutingNow() { return g_fixed ? *g_fixed : LocalNow(); }
void RoutingSetNow(std::optional<LocalTime> fixed) { g_fixed = fixed; }

}  // namespace korv
