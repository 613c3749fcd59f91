/*
 * Books one income or expense as a single signed cash movement with an audit entry, in one commit.
 * Account, amount, category, direction and date are checked before the movement is created. A
 * category, when named, also supplies the direction and the description the request leaves empty.
 */
#include "market/services/money/cash/expense.hpp"

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/text/utf8.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/money/cash/branch_account.hpp"
#include "market/services/money/cash/cash_dates.hpp"

namespace market::services {
namespace {

// The request's own direction wins over the category's, and "gider" is the last resort. A null
// category means none was named.
std::string direction_of(const ExpenseRequest& request, const db::Row* category) {
  if (request.direction.empty()) return category ? category->text("direction") : "gider";
  if (request.direction != "gelir" && request.direction != "gider") {
    throw core::BizError("Geçersiz yön: " + core::first_chars(request.direction, 40) +
                         " (gelir veya gider olmalı)");
  }
  return request.direction;
}

}  // namespace

nlohmann::json expense(Ctx& ctx, const ExpenseRequest& request) {
  ctx.need("cash.manage");
  const db::RowPtr account = branch_account(ctx, request.account_id.value_or(""));
  const std::int64_t amount = request.amount.value_or(0);
  if (amount <= 0) throw core::BizError("Tutar girin");
  db::RowPtr category;
  if (request.category_id && !request.category_id->empty()) {
    category = ctx.get(db::models::expense_categories(), *request.category_id, "Kategori");
  }
  const std::string direction = direction_of(request, category.get());
  const std::string date = movement_date(request.date);
  // Falls back from the request's text to the category's name, then to the direction word.
  const std::string description = !request.description.empty() ? request.description
                                  : category                   ? category->text("name")
                                                               : direction;
  // An amount of 5000 is stored as 5000 for "gelir" and as -5000 for "gider"; the day summary
  // relies on that minus sign when it totals expenses.
  ctx.create(db::models::cash_moves(),
             {{"account_id", account->id()},
              {"amount", direction == "gelir" ? amount : -amount},
              {"kind", direction},
              {"method", request.method.empty() ? "nakit" : request.method},
              {"date", date},
              {"category_id", category ? db::Value(category->id()) : db::Value()},
              {"description", description},
              {"user_name", ctx.user_name}});
  // The audit text shows the amount without a sign, since the action name already gives the
  // direction.
  ctx.audit(direction, "cash_accounts", account->id(), core::fmt_tl(amount) + " " + description);
  ctx.db.commit();
  return {{"ok", true}};
}

}  // namespace market::services
