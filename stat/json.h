// The statistics as JSON for monitoring: the same figures as the reports, per day, per system
// and per area.
#pragma once
#include <string>
#include <vector>

#include "stat/days.h"
#include "stat/reports.h"

namespace korv::stat {

// One JSON object in UTF-8. Areas are listed as first met; the shares are those of the reports.
std::string JsonFigures(const ReportContext& ctx, const std::vector<DayTotals>& days);

}  // namespace korv::stat
