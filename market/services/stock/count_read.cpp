/*
 * Compares what was counted with what the warehouse holds now. count_rows merges the saved lines
 * and attaches the current lot records, and count_detail_of adds product names and differences for
 * the reply. Applying a count uses the same count_rows, so the differences shown and those booked
 * follow one calculation. Expected quantities are not stored with the count: they are worked out
 * afresh on each call and move with the stock.
 */
#include "market/services/stock/count_read.hpp"

#include <map>
#include <utility>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/stock/branch_warehouse.hpp"
#include "market/services/stock/count_lots.hpp"

namespace market::services {
namespace {

using db::quote_ident;
using nlohmann::json;

std::int64_t sum_of(const std::vector<Lot>& lots) {
  std::int64_t sum = 0;
  for (const Lot& lot : lots) sum += lot.qty;
  return sum;
}

// An empty lot selects all records, as the row then stands for the whole product. A named lot can
// still return several records, one per expiry date.
std::vector<Lot> records_of(const std::vector<Lot>& lots, const std::string& lot) {
  if (lot.empty()) return lots;
  std::vector<Lot> out;
  for (const Lot& record : lots) {
    if (record.lot == lot) out.push_back(record);
  }
  return out;
}

// The product columns that a row of the reply shows.
struct Naming {
  std::string name;
  std::string unit;
};

// Name and unit of the rows' products, in the organisation, deleted ones included.
std::map<std::string, Naming> names_of(Ctx& ctx, const std::vector<CountRow>& rows) {
  std::map<std::string, Naming> out;
  constexpr std::size_t PER_QUERY = 500;
  for (std::size_t at = 0; at < rows.size(); at += PER_QUERY) {
    // By primary key alone: with the organisation in the condition SQLite walks the
    // organisation's index over every product instead.
    std::string sql = "SELECT " + quote_ident("id") + ", " + quote_ident("name") + ", " +
                      quote_ident("unit") + ", " + quote_ident("org_id") + " FROM " +
                      quote_ident(db::models::products().name()) + " WHERE " + quote_ident("id") +
                      " IN (";
    db::Params params;
    for (std::size_t i = at; i < std::min(rows.size(), at + PER_QUERY); ++i) {
      sql += i == at ? "?" : ", ?";
      params.push_back(db::Value(rows[i].product_id));
    }
    for (const auto& row : ctx.db.select(sql + ")", params).rows) {
      const auto text = [&](std::size_t i) { return row[i].is_null() ? "" : row[i].as_text(); };
      // The organisation is checked here because the query does not restrict it; a product of
      // another organisation is left out and shows up as unknown.
      if (text(3) == ctx.org_id) out[row[0].as_text()] = {text(1), text(2)};
    }
  }
  return out;
}

}  // namespace

std::vector<CountRow> count_rows(Ctx& ctx, const db::Row& count) {
  std::vector<CountRow> rows;
  // Maps each product and lot to its index in `rows`, which keeps the order of first appearance.
  // Lines of 2000 for P, 1000 for P with lot A and 3000 for P give two rows: P with 5000 and P
  // with lot A with 1000.
  std::map<std::pair<std::string, std::string>, std::size_t> at;
  for (const json& line : count.json("lines")) {
    const std::string product_id = line.value("product_id", "");
    const std::string lot = line.value("lot", "");
    const std::int64_t counted = line.value("counted", std::int64_t{0});
    const auto [it, added] = at.try_emplace({product_id, lot}, rows.size());
    if (added) rows.push_back({product_id, lot, 0, 0, {}});
    rows[it->second].counted += counted;
  }
  std::vector<std::string> ids;
  for (const CountRow& row : rows) ids.push_back(row.product_id);
  const auto lots = warehouse_lots(ctx, count.text("warehouse_id"), ids);
  for (CountRow& row : rows) {
    const auto found = lots.find(row.product_id);
    // No entry means no stock here: `expected` stays 0 and `lots` empty, so the whole counted
    // quantity becomes a surplus.
    if (found == lots.end()) continue;
    row.lots = records_of(found->second, row.lot);
    row.expected = sum_of(row.lots);
  }
  return rows;
}

// Does not check permission or branch, so a caller must have passed the count's warehouse through
// branch_warehouse first.
json count_detail_of(Ctx& ctx, const db::Row& count) {
  const std::vector<CountRow> rows = count_rows(ctx, count);
  const std::map<std::string, Naming> products = names_of(ctx, rows);
  json out = to_dict(count);
  json list = json::array();
  for (const CountRow& row : rows) {
    const auto product = products.find(row.product_id);
    const bool known = product != products.end();
    list.push_back({{"product_id", row.product_id},
                    {"lot", row.lot},
                    {"counted", row.counted},
                    {"name", known ? product->second.name : "?"},
                    {"unit", known ? product->second.unit : ""},
                    {"expected", row.expected},
                    {"diff", row.counted - row.expected}});
  }
  out["rows"] = std::move(list);
  return out;
}

json count_detail(Ctx& ctx, const std::string& cid) {
  const db::RowPtr count = ctx.get(db::models::stock_counts(), cid, "Sayım");
  // Called only for its refusal: the count is found by id, and this keeps out one whose warehouse
  // belongs to another branch.
  branch_warehouse(ctx, count->text("warehouse_id"));
  return count_detail_of(ctx, *count);
}

json list_counts(Ctx& ctx) {
  json out = json::array();
  for (const db::RowPtr& count :
       ctx.q(db::models::stock_counts()).order_by("date", db::Order::desc).limit(100).all()) {
    json record = to_dict(*count);
    // Counts the lines as saved, so a product scanned three times adds 3 here but gives one row in
    // the detail.
    record["line_count"] = count->json("lines").size();
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace market::services
