/*
 * Sums each requested key while the rows are intact and only then moves the rows into the result,
 * so a row lacking a totalled key throws before any row is appended.
 */
#include "market/services/reports/common/report_rows.hpp"

namespace market::services {

void append_rows(ReportResult& result, std::vector<nlohmann::json> rows,
                 const std::vector<std::string_view>& totals) {
  for (std::string_view key : totals) {
    std::int64_t sum = 0;
    for (const nlohmann::json& row : rows) sum += row.at(std::string(key)).get<std::int64_t>();
    result.totals[std::string(key)] = result.totals.value(std::string(key), std::int64_t{0}) + sum;
  }
  for (nlohmann::json& row : rows) result.rows.push_back(std::move(row));
}

}  // namespace market::services
