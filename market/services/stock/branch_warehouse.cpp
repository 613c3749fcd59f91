#include "market/services/stock/branch_warehouse.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"

namespace market::services {

db::RowPtr branch_warehouse(Ctx& ctx, const std::string& warehouse_id) {
  db::RowPtr warehouse = ctx.get(db::models::warehouses(), warehouse_id, "Depo");
  const db::Value& owner = warehouse->get("branch_id");
  if (ctx.branch_id && !owner.is_null() && owner.as_text() != *ctx.branch_id) {
    throw core::BizError("Bu şubeye erişiminiz yok", "yetki", 403);
  }
  return warehouse;
}

}  // namespace market::services
