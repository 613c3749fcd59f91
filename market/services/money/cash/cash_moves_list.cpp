/*
 * Builds one query over the cash movements from the filters that are set and returns its rows as
 * JSON, after the read permission check.
 */
#include "market/services/money/cash/cash_moves_list.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"
#include "market/services/money/cash/cash_access.hpp"

namespace market::services {

nlohmann::json list_cash_moves(Ctx& ctx, const CashMoveFilter& filter) {
  need_cash_read(ctx);
  db::Query query = ctx.q(db::models::cash_moves());
  if (!filter.account_id.empty()) query.where("account_id", filter.account_id);
  if (!filter.date_from.empty()) query.where("date", db::Cmp::ge, filter.date_from);
  // As text, "2026-11-08T23:59:59" sorts above "2026-11-08" but below "2026-11-08T99", so the
  // suffix keeps the last day's timed movements in.
  if (!filter.date_to.empty()) query.where("date", db::Cmp::le, filter.date_to + "T99");
  query.order_by("date", db::Order::desc).order_by("created_at", db::Order::desc);
  query.limit(std::clamp<std::int64_t>(filter.limit, 1, MAX_CASH_MOVE_ROWS));
  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& move : query.all()) out.push_back(to_dict(*move));
  return out;
}

}  // namespace market::services
