// The eight reports, GRAPH1.TXT to GRAPH8.TXT.
#pragma once
#include <string>
#include <vector>

#include "stat/totals.h"

namespace korv::stat {

struct ReportContext {
  const Totals& totals;
  const std::vector<std::string>& areaNames;  // from the temporary file, by area index
  bool byAmount;
  std::string reportDate;
};

// The text of report n (1-8) including its footer, lines ended by CR LF.
std::string Report(int n, const ReportContext& ctx);

}  // namespace korv::stat
