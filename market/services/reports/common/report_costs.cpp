/*
 * Blanks cost figures in a finished report for users who may not see them.
 */
#include "market/services/reports/common/report_costs.hpp"

#include "market/services/master/costs.hpp"

namespace market::services {

void hide_costs(const Ctx& ctx, ReportResult& result, const std::vector<std::string_view>& fields) {
  if (sees_cost(ctx)) return;
  for (std::string_view field : fields) {
    const std::string key(field);
    for (nlohmann::json& row : result.rows) {
      // Assigning through `row[key]` would add a missing key, so only fields already present are
      // set to null.
      if (row.contains(key)) row[key] = nullptr;
    }
    if (result.totals.contains(key)) result.totals[key] = nullptr;
  }
}

}  // namespace market::services
