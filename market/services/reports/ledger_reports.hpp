#pragma once

#include <cstdint>

#include "market/services/common/context.hpp"
#include "market/services/reports/report_result.hpp"

// The reports of money: cash and bank movements (`kasa`), the KDV summary (`kdv`), profit
// and loss (`kar_zarar`), cancellations and returns (`iptal`) and the due-date calendar
// (`vade`). They read only and check no permission (the catalogue does).
namespace market::services {

// The branch's cash movements of the range, of `params.account_id` alone when given.
ReportResult cash_movements(Ctx& ctx, const ReportParams& params);

// Sales and purchases of the range, returns negative, by VAT rate; document discounts
// spread over the lines, so the sales side adds up to the documents' totals.
ReportResult kdv_summary(Ctx& ctx, const ReportParams& params);

// Net sales less their cost, plus other income, less expenses, for the range.
ReportResult profit_and_loss(Ctx& ctx, const ReportParams& params);

// Cancelled sales and every sale and purchase return of the range, newest first.
ReportResult cancellations(Ctx& ctx, const ReportParams& params);

// Open instalments and cheques and notes in portfolio or given, due from `params.from`
// ("0000-00-00" when empty) to `params.to` (today + 30 days when empty).
ReportResult due_calendar(Ctx& ctx, const ReportParams& params);

// How many rows `due_calendar` has for `params` and the total of their `amount`, counted and
// summed by the database without reading the rows or the parties they name.
struct DueCounts {
  std::int64_t rows = 0;
  std::int64_t amount = 0;
};
DueCounts due_counts(Ctx& ctx, const ReportParams& params);

}  // namespace market::services
