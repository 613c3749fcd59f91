#pragma once

#include "market/services/common/context.hpp"
#include "market/services/reports/report_result.hpp"

// The sales reports: by day (`satis_ozet`), by product with profit (`urun_satis`), by
// customer (`musteri_satis`) and the ABC classes of turnover (`abc`). Documents of the
// context's branch; they read only and check no permission (the catalogue does).
namespace market::services {

ReportResult daily_sales(Ctx& ctx, const ReportParams& params);
ReportResult sales_by_product(Ctx& ctx, const ReportParams& params);
ReportResult sales_by_customer(Ctx& ctx, const ReportParams& params);
// Turnover of the last `days` (own default 180) by product, classed A, B and C.
ReportResult abc_classes(Ctx& ctx, const ReportParams& params);

}  // namespace market::services
