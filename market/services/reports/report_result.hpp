#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The one shape every report answers in: shown as a table by the web interface and written
// as a spreadsheet by the export.
namespace market::services {

struct ReportColumn {
  std::string key;    // field of a row
  std::string label;  // Turkish heading
  std::string type;   // "money", "qty", "text", "date" or "number"
};

struct ReportResult {
  std::string title;
  std::vector<ReportColumn> columns;
  nlohmann::json rows = nlohmann::json::array();     // objects; may carry fields without columns
  nlohmann::json totals = nlohmann::json::object();  // column key → total; may be empty
};

// What a report is asked for. Empty dates take each report's own default range.
struct ReportParams {
  std::string from, to;                     // YYYY-MM-DD or empty
  std::int64_t days = 180;                  // 0: the report's own default
  std::optional<std::string> warehouse_id;  // none: the branch's stock
  std::string account_id;                   // empty: every account
  std::int64_t lead = 7;
  std::int64_t cover = 30;
};

// {`title`, `columns` (each {`key`, `label`, `type`}), `rows`, `totals`}.
nlohmann::json to_json(const ReportResult& result);

}  // namespace market::services
