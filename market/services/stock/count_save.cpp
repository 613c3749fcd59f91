/*
 * Stores the counted lines of an open count without touching stock; the quantities take effect
 * only when the count is applied. The status is checked under the same organisation lock that
 * count_apply takes, so lines cannot change while an apply is reading them.
 */
#include "market/services/stock/count_save.hpp"

#include "market/core/errors.hpp"
#include "market/core/text/ascii.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/stock/branch_warehouse.hpp"
#include "market/services/stock/count_read.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {

nlohmann::json count_save(Ctx& ctx, const std::string& cid, const CountSaveRequest& request) {
  ctx.need("stock.manage");
  ctx.db.begin_write();
  db::lock_org(ctx.db, ctx.org_id);
  const db::RowPtr count = ctx.get(db::models::stock_counts(), cid, "Sayım");
  branch_warehouse(ctx, count->text("warehouse_id"));
  if (count->text("status") != "acik") throw core::BizError("Sayım kapatılmış");
  // The new list is built completely before the count is changed, so a quantity that is refused
  // halfway leaves the saved lines as they were.
  nlohmann::json lines = nlohmann::json::array();
  for (const CountLine& line : request.lines) {
    lines.push_back({{"product_id", line.product_id},
                     {"lot", core::trim(line.lot)},
                     {"counted", quantity_of(line.counted, "Sayılan miktar")}});
  }
  count->set("lines", std::move(lines));
  if (request.note) count->set("note", *request.note);
  ctx.db.commit();
  return count_detail_of(ctx, *count);
}

}  // namespace market::services
