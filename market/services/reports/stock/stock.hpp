#pragma once

#include <cstdint>

#include "market/services/common/context.hpp"
#include "market/services/reports/report_result.hpp"

// The stock reports: stock and its value (`stok`), its critical lines (`kritik_stok`) and
// the lots near or past their expiry date (`skt`). They read only and check no permission
// (the catalogue does).
namespace market::services {

// Stock of the branch, or of `params.warehouse_id`, which must be a warehouse of the branch
// or of the whole organisation: another branch's is refused as missing (core::BizError
// "Depo bulunamadı", status 404).
ReportResult stock_status(Ctx& ctx, const ReportParams& params);
ReportResult critical_stock(Ctx& ctx, const ReportParams& params);
// How many rows `critical_stock` has for the branch, without a warehouse: the start screen's
// figure, read through the stock of the products that have a minimum only.
std::int64_t critical_count(Ctx& ctx);

// Lots in stock whose expiry date is at most `days` (own default 180) away, expired ones
// included. A lot whose stored expiry is not a calendar date is left out.
ReportResult expiring_lots(Ctx& ctx, const ReportParams& params);

// What the start screen shows of `expiring_lots` within `days`: how many rows it has and
// how many of them are past their date, counted by the database per expiry date, without
// reading the lots or the products they name.
struct ExpiryCounts {
  std::int64_t lots = 0;
  std::int64_t expired = 0;
};
ExpiryCounts expiry_counts(Ctx& ctx, std::int64_t days);

}  // namespace market::services
