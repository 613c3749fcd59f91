/*
 * Turns a report into JSON, writing the columns as an array because their order matters and a JSON
 * object here would sort its keys.
 */
#include "market/services/reports/report_result.hpp"

namespace market::services {

nlohmann::json to_json(const ReportResult& result) {
  nlohmann::json columns = nlohmann::json::array();
  for (const ReportColumn& column : result.columns) {
    columns.push_back({{"key", column.key}, {"label", column.label}, {"type", column.type}});
  }
  return {{"title", result.title},
          {"columns", std::move(columns)},
          {"rows", result.rows},
          {"totals", result.totals}};
}

}  // namespace market::services
