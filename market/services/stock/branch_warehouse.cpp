/*
 * Looks a warehouse up through the context and then refuses one of another branch with the wording
 * of a missing record, so callers can use the returned row without a branch check.
 */
#include "market/services/stock/branch_warehouse.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "market/services/common/branch_scope.hpp"

namespace market::services {

db::RowPtr branch_warehouse(Ctx& ctx, const std::string& warehouse_id, std::string_view what) {
  db::RowPtr warehouse = ctx.get(db::models::warehouses(), warehouse_id, what);
  if (of_another_branch(ctx, *warehouse)) {
    throw core::BizError(std::string(what) + " bulunamadı", "bulunamadi", 404);
  }
  return warehouse;
}

}  // namespace market::services
