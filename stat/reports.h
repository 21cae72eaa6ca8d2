// The eight reports, GRAPH1.TXT to GRAPH8.TXT.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stat/totals.h"

namespace korv::stat {

// One area table: the values in order of first appearance, their total, and the order in which
// the table lists them (largest first with -A).
struct AreaFigures {
  std::vector<int64_t> values;
  int64_t total = 0;
  std::vector<size_t> order;
};

class ReportContext {
 public:
  ReportContext(const Totals& totals, const std::vector<std::string>& areaNames, bool byAmount, std::string reportDate)
      : totals(totals), areaNames(areaNames), byAmount(byAmount), reportDate(std::move(reportDate)) {}
  // Worked out once for every output that lists the areas: sorting thousands by amount is slow.
  const AreaFigures& Areas(bool bytes) const;

  const Totals& totals;
  const std::vector<std::string>& areaNames;  // from the temporary file, by area index
  const bool byAmount;
  const std::string reportDate;

 private:
  mutable std::optional<AreaFigures> areas_[2];  // bytes, messages
};

// The text of report n (1-8) including its footer, lines ended by CR LF.
std::string Report(int n, const ReportContext& ctx);

// The share of the total with one decimal ("12.5"); 0.0 when the total is 0.
std::string Share(int64_t value, int64_t total);

}  // namespace korv::stat
