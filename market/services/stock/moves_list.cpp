/*
 * Lists movements with two queries: the filtered, sorted and limited movements first, then the
 * products they mention, whose names are joined on in memory.
 */
#include "market/services/stock/moves_list.hpp"

#include <algorithm>
#include <map>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/master/costs.hpp"

namespace market::services {
namespace {

// Maps product id to name. The ids are passed once per movement, repeats included, and an empty
// list returns before any query is made.
std::map<std::string, std::string> product_names(Ctx& ctx, const std::vector<db::RowPtr>& moves) {
  std::vector<db::Value> ids;
  for (const db::RowPtr& move : moves) ids.emplace_back(move->text("product_id"));
  std::map<std::string, std::string> names;
  if (ids.empty()) return names;
  for (const db::RowPtr& product : ctx.q(db::models::products()).where_in("id", ids).all()) {
    names[product->id()] = product->text("name");
  }
  return names;
}

}  // namespace

nlohmann::json list_moves(Ctx& ctx, const MoveFilter& filter) {
  db::Query query = ctx.q(db::models::stock_moves());
  if (!filter.product_id.empty()) query.where("product_id", filter.product_id);
  if (!filter.kind.empty()) query.where("kind", filter.kind);
  if (!filter.date_from.empty()) query.where("date", db::Cmp::ge, filter.date_from);
  // Times are compared as text, and "T23:59" sorts below "T99", so every movement timed on the
  // last day passes while the next day already differs in its date part.
  if (!filter.date_to.empty()) query.where("date", db::Cmp::le, filter.date_to + "T99");
  query.order_by("date", db::Order::desc).order_by("created_at", db::Order::desc);
  // A limit of 0 becomes 1 and one of 9000 becomes 5000.
  query.limit(std::clamp<std::int64_t>(filter.limit, 1, MAX_MOVE_ROWS));
  const std::vector<db::RowPtr> moves = query.all();
  const std::map<std::string, std::string> names = product_names(ctx, moves);

  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& move : moves) {
    nlohmann::json record = to_dict(*move);
    const auto name = names.find(move->text("product_id"));
    record["product_name"] = name == names.end() ? "" : name->second;
    hide_unit_cost(ctx, record);
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace market::services
