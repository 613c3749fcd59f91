#pragma once

#include "market/services/common/context.hpp"
#include "market/services/reports/report_result.hpp"

// What customers owe with its ageing (`alacak`) and what the shop owes its suppliers
// (`borc`), from the organisation's ledger. They read only and check no permission (the
// catalogue does).
namespace market::services {

ReportResult receivables(Ctx& ctx, const ReportParams& params);
ReportResult supplier_debts(Ctx& ctx, const ReportParams& params);

}  // namespace market::services
