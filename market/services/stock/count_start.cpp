/*
 * Opens a stock count for one warehouse, the first step before count_save fills in lines and
 * count_apply books the differences. It records no stock figures, because expected quantities are
 * worked out when the count is read or applied.
 */
#include "market/services/stock/count_start.hpp"

#include "market/core/time/local_time.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/stock/branch_warehouse.hpp"

namespace market::services {

nlohmann::json count_start(Ctx& ctx, const std::optional<std::string>& warehouse_id,
                           const std::string& note) {
  ctx.need("stock.manage");
  const db::RowPtr warehouse = warehouse_id && !warehouse_id->empty()
                                   ? branch_warehouse(ctx, *warehouse_id)
                                   : default_warehouse(ctx);
  // The other steps accept a count only while its status is `acik`. The lines start as an empty
  // array, so a count can be read, listed or applied before anything is saved.
  const db::RowPtr count =
      ctx.create(db::models::stock_counts(), {{"warehouse_id", warehouse->id()},
                                              {"date", core::now_local()},
                                              {"status", "acik"},
                                              {"lines", nlohmann::json::array()},
                                              {"note", note},
                                              {"user_name", ctx.user_name}});
  ctx.db.commit();
  return to_dict(*count);
}

}  // namespace market::services
