#pragma once

#include "market/services/common/context.hpp"
#include "market/services/reports/report_result.hpp"

// The reports of selling speed over the branch's stock: slow movers and dead stock
// (`yavas`) and what to order from suppliers (`siparis_onerisi`). They read only and check
// no permission (the catalogue does).
namespace market::services {

// Products in stock of which at most a tenth was sold in the last `days` (own default 90).
ReportResult slow_movers(Ctx& ctx, const ReportParams& params);

// What to order to cover `lead` + `cover` days (each kept between 0 and MAX_REPORT_DAYS) at
// the selling speed of the last `days` (own default 90), on top of the minimum stock and
// the reserved quantities, less stock and what is already on order.
ReportResult reorder_suggestions(Ctx& ctx, const ReportParams& params);

}  // namespace market::services
