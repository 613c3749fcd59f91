/*
 * Deletes a record softly, by setting a flag on its row. The refusals all run before the row is
 * changed, and the flag and its audit entry are committed together at the end.
 */
#include "market/services/master/delete.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/master/branch_limit.hpp"

namespace market::services {
namespace {

// Includes deleted movements and those of every branch, so any trace of a movement counts, even
// when stock is back at 0.
bool ever_moved(Ctx& ctx, const std::string& product_id) {
  return ctx.q(db::models::stock_moves(), /*branch=*/false, /*include_deleted=*/true)
             .where("product_id", product_id)
             .first() != nullptr;
}

}  // namespace

void delete_record(Ctx& ctx, const MasterTable& table, std::string_view id) {
  ctx.need(table.permission);
  const db::RowPtr row = ctx.get(*table.table, id);
  check_branch_limit(ctx, *row);
  const bool product = table.name == "products";
  if (product && stock_of(ctx, row->id()) != 0) {
    throw core::BizError("Stokta olan ürün silinemez; pasife alın.");
  }
  if (table.name == "parties" && party_balance(ctx, row->id()) != 0) {
    throw core::BizError(
        "Bakiyesi olan cari silinemez. Önce tahsilat / ödeme ile bakiyeyi sıfırlayın.");
  }
  // Keeps a product with movements as a live, inactive row, so its movements still refer to one.
  if (product && ever_moved(ctx, row->id())) {
    row->set("active", false);
  } else {
    row->set("deleted", true);
  }
  ctx.audit("sil", table.name, row->id(), row->text("name"));
  ctx.db.commit();
}

}  // namespace market::services
