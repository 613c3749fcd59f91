#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "market/services/common/context.hpp"
#include "market/services/reports/report_result.hpp"

// The sixteen fixed reports, computed on demand from the movement tables. Reports only read.
namespace market::services {

struct ReportEntry {
  std::string key;
  std::string title;
};

// The catalogue in its fixed order.
const std::vector<ReportEntry>& report_catalogue();

// Whether `key` is one of the catalogue's keys.
bool is_report(std::string_view key);

// Runs report `key` for the context's organisation and branch. Needs "reports.view" (checked
// after the key). Throws core::BizError status 404 for a key not in the catalogue.
ReportResult run_report(Ctx& ctx, std::string_view key, const ReportParams& params);

}  // namespace market::services
