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

// Whether the context may run report `key`, checked in this order: a key not in the catalogue
// throws core::BizError "Rapor bulunamadı" (code "bulunamadi", status 404), whatever the
// context's permissions; then a missing "reports.view" throws the permission error (403).
// Endpoints call it before reading their other parameters.
void need_report(const Ctx& ctx, std::string_view key);

// Runs report `key` for the context's organisation and branch after `need_report`. Reads only;
// a report's own refusals (such as a warehouse of another branch) are core::BizError.
ReportResult run_report(Ctx& ctx, std::string_view key, const ReportParams& params);

}  // namespace market::services
