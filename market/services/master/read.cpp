/*
 * Builds the JSON replies for a list of records and for a single one. A list runs one filtered
 * query, then loads stock or balance sums in bulk and looks each row up in them, which avoids a
 * set of queries per row. A single record asks for its own figures and, for a product, adds lots
 * and recent movements. Costs are blanked on the JSON copies before they are returned.
 */
#include "market/services/master/read.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/lots_json.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/master/costs.hpp"

namespace market::services {
namespace {

using Sums = std::map<std::string, std::int64_t>;

// Only the columns a table really has are searched, so this one list serves every master table.
constexpr std::array<std::string_view, 8> SEARCHED = {"barcode", "gtin",        "code",  "phone",
                                                      "tc_no",   "etken_madde", "brand", "village"};

// An id missing from the sums counts as 0, so a product that has no entry still shows a number.
std::int64_t sum_of(const Sums& sums, const std::string& id) {
  const auto it = sums.find(id);
  return it == sums.end() ? 0 : it->second;
}

std::vector<std::string_view> searched_columns(const db::Table& table) {
  std::vector<std::string_view> columns = {"name"};
  for (std::string_view c : SEARCHED) {
    if (table.has(c)) columns.push_back(c);
  }
  return columns;
}

// An empty filter adds no condition, and `kind` or `category_id` is ignored for tables it does not
// apply to. Paging values are forced into range instead of refused: a limit of 9000 becomes 5000,
// a limit of -5 becomes 0 and an offset of -3 becomes 0.
db::Query filtered(Ctx& ctx, const MasterTable& table, const ListFilter& filter) {
  const db::Table& t = *table.table;
  db::Query query = ctx.q(t);
  if (!filter.q.empty()) query.where_contains(searched_columns(t), filter.q);
  if (!filter.kind.empty() && t.has("kind")) query.where("kind", filter.kind);
  if (!filter.category_id.empty() && table.name == "products") {
    query.where("category_id", filter.category_id);
  }
  if (t.has("active") && !filter.include_inactive) query.where("active", true);
  if (t.has("sort")) query.order_by("sort");
  query.order_by("name");
  query.offset(std::max<std::int64_t>(filter.offset, 0));
  query.limit(std::clamp<std::int64_t>(filter.limit, 0, MAX_LIST_ROWS));
  return query;
}

// Adds to each record of `rows` what the table's list shows besides its columns.
class Additions {
 public:
  // Loads each needed sum once for the whole list. Stock is asked for by the ids of the listed
  // rows; the other sums are asked for without ids, and `add` picks out what it needs.
  Additions(Ctx& ctx, const MasterTable& table, const std::vector<db::RowPtr>& rows)
      : ctx_(ctx), name_(table.name) {
    if (name_ == "products") {
      std::vector<std::string> ids;
      for (const db::RowPtr& row : rows) ids.push_back(row->id());
      stock_ = stock_map_of(ctx, ids);
      reserved_ = reserved_map(ctx);
      incoming_ = incoming_map(ctx);
    } else if (name_ == "parties") {
      balance_ = balances(ctx);
    } else if (name_ == "cash_accounts") {
      balance_ = account_balances(ctx);
    }
  }

  // The table names tested here must match those in the constructor: a table handled only here
  // would show 0 everywhere, because its map was never filled.
  void add(nlohmann::json& record, const std::string& id) const {
    if (name_ == "products") {
      record["stock"] = sum_of(stock_, id);
      record["reserved"] = sum_of(reserved_, id);
      record["incoming"] = sum_of(incoming_, id);
      hide_purchase_prices(ctx_, record);
    } else if (name_ == "parties" || name_ == "cash_accounts") {
      record["balance"] = sum_of(balance_, id);
    }
  }

 private:
  // Held by reference, so the context must outlive this object.
  Ctx& ctx_;
  std::string_view name_;
  // `balance_` serves both parties and cash accounts, since one object handles one table.
  Sums stock_, reserved_, incoming_, balance_;
};

// `unit_cost` is blanked on each movement here, because `hide_purchase_prices` only reaches the
// top level of the product record.
nlohmann::json latest_moves(Ctx& ctx, const std::string& product_id) {
  nlohmann::json out = nlohmann::json::array();
  const auto moves = ctx.q(db::models::stock_moves())
                         .where("product_id", product_id)
                         .order_by("date", db::Order::desc)
                         .limit(100)
                         .all();
  for (const db::RowPtr& move : moves) {
    nlohmann::json m = to_dict(*move);
    hide_unit_cost(ctx, m);
    out.push_back(std::move(m));
  }
  return out;
}

void add_product_details(Ctx& ctx, nlohmann::json& record, const std::string& id) {
  record["stock"] = stock_of(ctx, id);
  record["lots"] = lots_json(lots_of(ctx, id, default_warehouse(ctx)->id()));
  record["reserved"] = sum_of(reserved_map(ctx), id);
  record["incoming"] = sum_of(incoming_map(ctx), id);
  record["moves"] = latest_moves(ctx, id);
  hide_purchase_prices(ctx, record);
}

}  // namespace

nlohmann::json list_records(Ctx& ctx, const MasterTable& table, const ListFilter& filter) {
  const auto rows = filtered(ctx, table, filter).all();
  // The rows must be read first, as their ids decide which stock sums are loaded.
  const Additions additions(ctx, table, rows);
  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& row : rows) {
    nlohmann::json record = to_dict(*row);
    additions.add(record, row->id());
    out.push_back(std::move(record));
  }
  return out;
}

// Unlike the list, this does not filter on `active`, so an inactive record can still be opened by
// its id.
nlohmann::json read_record(Ctx& ctx, const MasterTable& table, std::string_view id) {
  const db::RowPtr row = ctx.get(*table.table, id);
  nlohmann::json record = to_dict(*row);
  if (table.name == "products") add_product_details(ctx, record, row->id());
  if (table.name == "parties") record["balance"] = party_balance(ctx, row->id());
  return record;
}

}  // namespace market::services
