// The date and time the routing engine works with: the local time, or a fixed time that tests
// and the benchmark set so that schedules, Via lines and bounce texts come out the same.
#pragma once
#include <optional>

#include "platform/clock.h"

namespace korv {

LocalTime RoutingNow();
void RoutingSetNow(std::optional<LocalTime> fixed);

}  // namespace korv
