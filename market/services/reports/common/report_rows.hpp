#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/reports/report_result.hpp"

namespace market::services {

// Appends `rows` in their order to `result.rows` and adds each row's integer field of every
// key in `totals` to `result.totals` (a total not there yet starts at 0, so a report
// without rows still shows its totals as 0).
void append_rows(ReportResult& result, std::vector<nlohmann::json> rows,
                 const std::vector<std::string_view>& totals);

}  // namespace market::services
