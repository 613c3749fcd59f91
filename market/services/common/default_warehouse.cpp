/*
 * Picks the warehouse or cash account to fall back on. Both choices start from `ctx.q`, which
 * leaves out deleted rows and those of other branches, and share one ranking; finding nothing is
 * an error for the user to fix in the settings.
 */
#include "market/services/common/default_warehouse.hpp"

#include <map>

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"

namespace market::services {
namespace {

// The first row in `query`'s order, preferring rows of the context's own branch.
db::RowPtr first_preferring_branch(Ctx& ctx, db::Query query) {
  // The ranking is applied within the branch's own rows first. If a shared row is default and the
  // branch's only row is not, the branch's row still wins; the shared one is used only when the
  // branch has none.
  const auto rows = query.order_by("is_default", db::Order::desc).order_by("created_at").all();
  for (const auto& row : rows) {
    if (ctx.branch_id && !row->is_null("branch_id") && row->text("branch_id") == *ctx.branch_id) {
      return row;
    }
  }
  return rows.empty() ? nullptr : rows.front();
}

std::string account_name(std::string_view kind) {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"kasa", "Kasa"}, {"banka", "Banka hesabı"}, {"pos", "POS hesabı"}};
  const auto it = names.find(kind);
  // A kind without a label appears in the error message as it was given.
  return it == names.end() ? std::string(kind) : it->second;
}

}  // namespace

db::RowPtr default_warehouse(Ctx& ctx) {
  db::RowPtr row = first_preferring_branch(ctx, ctx.q(db::models::warehouses()));
  if (!row) throw core::BizError("Depo tanımlı değil (Ayarlar → Depolar)");
  return row;
}

db::RowPtr default_account(Ctx& ctx, std::string_view kind) {
  db::Query query = ctx.q(db::models::cash_accounts());
  query.where("kind", std::string(kind)).where("active", true);
  db::RowPtr row = first_preferring_branch(ctx, std::move(query));
  if (!row) throw core::BizError(account_name(kind) + " tanımlı değil (Kasa & Banka → Hesap ekle)");
  return row;
}

}  // namespace market::services
