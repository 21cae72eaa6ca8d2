// The statistics as one self-contained HTML page: the tables of the eight reports and bar
// charts per day, per system and per area, drawn as inline SVG (no script, no outside file).
#pragma once
#include <string>
#include <vector>

#include "stat/days.h"
#include "stat/reports.h"

namespace korv::stat {

// The page in UTF-8, well-formed XHTML.
std::string HtmlPage(const ReportContext& ctx, const std::vector<DayTotals>& days);

}  // namespace korv::stat
