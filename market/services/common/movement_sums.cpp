/*
 * Derives stock, balances and open order quantities by summing rows in SQL. Stock is read from
 * `stock_lot_sums`, balances from the ledger and cash moves, and open orders from document lines
 * joined to their documents. Statements are put together from text fragments whose values are
 * bound by position, so each fragment and its parameters must be added in the same order. The
 * shared helpers put the organisation condition first and bind its value first.
 */
#include "market/services/common/movement_sums.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/db/stock_lot_sums.hpp"

namespace market::services {
namespace {

using db::quote_ident;

// SELECT {key}, SUM({amount}) FROM {table} WHERE org_id = ? AND NOT deleted {extra} GROUP BY key
std::map<std::string, std::int64_t> sums_by(Ctx& ctx, const db::Table& table,
                                            const std::string& key, const std::string& amount,
                                            const std::string& extra, db::Params params) {
  const std::string sql = "SELECT " + quote_ident(key) + ", COALESCE(SUM(" + quote_ident(amount) +
                          "), 0) FROM " + quote_ident(table.name()) + " WHERE " +
                          quote_ident("org_id") + " = ? AND " + quote_ident("deleted") + " = ?" +
                          extra + " GROUP BY " + quote_ident(key);
  // The organisation and deleted placeholders come before those of `extra`, so their values go in
  // front of the caller's.
  params.insert(params.begin(), {db::Value(ctx.org_id), db::Value(false)});
  std::map<std::string, std::int64_t> out;
  for (const auto& row : ctx.db.select(sql, params).rows) {
    // SQL gathers rows with a null key into one group, which belongs to no party or account.
    if (row[0].is_null()) continue;
    out[row[0].as_text()] = row[1].as_int();
  }
  return out;
}

// The warehouse or branch condition of a stock sum.
std::string stock_scope(Ctx& ctx, const std::optional<std::string>& warehouse_id,
                        db::Params& params) {
  // A given warehouse replaces the branch condition instead of adding to it. The value is appended
  // to `params`, so the returned text must follow the placeholders already bound there.
  if (warehouse_id) {
    params.push_back(*warehouse_id);
    return " AND " + quote_ident("warehouse_id") + " = ?";
  }
  if (ctx.branch_id) {
    params.push_back(*ctx.branch_id);
    return " AND " + quote_ident("branch_id") + " = ?";
  }
  return "";
}

// SELECT {columns} FROM stock_lot_sums WHERE org_id = ? {extra}
db::ResultSet lot_sums(Ctx& ctx, const std::string& columns, const std::string& extra,
                       db::Params params) {
  params.insert(params.begin(), db::Value(ctx.org_id));
  return ctx.db.select("SELECT " + columns + " FROM " +
                           quote_ident(std::string(db::STOCK_LOT_SUMS)) + " WHERE " +
                           quote_ident("org_id") + " = ?" + extra,
                       params);
}

std::int64_t one_of(const std::map<std::string, std::int64_t>& sums, const std::string& key) {
  const auto it = sums.find(key);
  return it == sums.end() ? 0 : it->second;
}

// Sums what is still undelivered per product: a line with qty 10 and delivered 4 adds 6. A line
// delivered beyond its quantity adds a negative amount, which offsets the product's other lines.
std::map<std::string, std::int64_t> open_order_quantities(Ctx& ctx, const char* doc_type) {
  const auto& lines = db::models::doc_lines();
  const auto& docs = db::models::documents();
  std::string sql =
      "SELECT l." + quote_ident("product_id") + ", SUM(l." + quote_ident("qty") + " - l." +
      quote_ident("delivered") + ") FROM " + quote_ident(lines.name()) + " l JOIN " +
      quote_ident(docs.name()) + " d ON d." + quote_ident("id") + " = l." + quote_ident("doc_id") +
      " WHERE l." + quote_ident("org_id") + " = ? AND l." + quote_ident("deleted") + " = ? AND d." +
      quote_ident("deleted") + " = ? AND d." + quote_ident("doc_type") + " = ? AND d." +
      quote_ident("status") + " IN (?, ?, ?) AND l." + quote_ident("product_id") + " IS NOT NULL";
  // Bound in the order of the placeholders: organisation, the line's deleted flag, the document's
  // deleted flag, type, then the three statuses.
  db::Params params = {ctx.org_id, false, false, doc_type, "acik", "kismi", "onaylandi"};
  if (ctx.branch_id) {
    sql += " AND d." + quote_ident("branch_id") + " = ?";
    params.push_back(*ctx.branch_id);
  }
  sql += " GROUP BY l." + quote_ident("product_id");
  std::map<std::string, std::int64_t> out;
  for (const auto& row : ctx.db.select(sql, params).rows) {
    // Products whose lines cancel out or are fully delivered are left out of the map.
    if (row[1].as_int() != 0) out[row[0].as_text()] = row[1].as_int();
  }
  return out;
}

}  // namespace

std::int64_t stock_of(Ctx& ctx, const std::string& product_id,
                      const std::optional<std::string>& warehouse_id) {
  // The product is bound first because its placeholder precedes the one `stock_scope` may add.
  db::Params params = {product_id};
  const std::string scope =
      " AND " + quote_ident("product_id") + " = ?" + stock_scope(ctx, warehouse_id, params);
  // SUM over no rows is null, so COALESCE makes the stock of a product without movements 0.
  return lot_sums(ctx, "COALESCE(SUM(" + quote_ident("qty") + "), 0)", scope, params)
      .scalar()
      .as_int();
}

std::map<std::string, std::int64_t> stock_map(Ctx& ctx,
                                              const std::optional<std::string>& warehouse_id) {
  db::Params params;
  const std::string scope =
      stock_scope(ctx, warehouse_id, params) + " GROUP BY " + quote_ident("product_id");
  std::map<std::string, std::int64_t> out;
  const std::string columns = quote_ident("product_id") + ", SUM(" + quote_ident("qty") + ")";
  for (const auto& row : lot_sums(ctx, columns, scope, params).rows) {
    // A product whose lots add up to zero stays in the map with 0; one without any rows in scope
    // is absent.
    out[row[0].as_text()] = row[1].as_int();
  }
  return out;
}

std::map<std::string, std::int64_t> stock_map_of(Ctx& ctx,
                                                 const std::vector<std::string>& product_ids) {
  // Limits how many parameters one statement binds. With 1200 ids the reads cover 500, 500 and
  // 200; an empty list runs no query.
  constexpr std::size_t IDS_PER_READ = 500;
  const std::string columns = quote_ident("product_id") + ", SUM(" + quote_ident("qty") + ")";
  std::map<std::string, std::int64_t> out;
  for (std::size_t from = 0; from < product_ids.size(); from += IDS_PER_READ) {
    const std::size_t to = std::min(product_ids.size(), from + IDS_PER_READ);
    db::Params params(product_ids.begin() + from, product_ids.begin() + to);
    std::string scope = " AND " + quote_ident("product_id") + " IN (?";
    // The first placeholder is already in the text, so the loop adds one for each remaining id of
    // this batch.
    for (std::size_t i = from + 1; i < to; ++i) scope += ", ?";
    scope +=
        ")" + stock_scope(ctx, std::nullopt, params) + " GROUP BY " + quote_ident("product_id");
    for (const auto& row : lot_sums(ctx, columns, scope, params).rows) {
      // Assigned rather than added, so an id repeated in two batches does not count twice.
      out[row[0].as_text()] = row[1].as_int();
    }
  }
  return out;
}

std::vector<Lot> lots_of(Ctx& ctx, const std::string& product_id, const std::string& warehouse_id) {
  const std::string columns =
      quote_ident("lot") + ", " + quote_ident("skt") + ", " + quote_ident("qty");
  const std::string scope =
      " AND " + quote_ident("product_id") + " = ? AND " + quote_ident("warehouse_id") + " = ?";
  std::vector<Lot> lots;
  for (const auto& row : lot_sums(ctx, columns, scope, {product_id, warehouse_id}).rows) {
    const std::int64_t qty = row[2].as_int();
    // Only used-up lots are dropped; a negative quantity is kept and returned.
    if (qty != 0) lots.push_back({row[0].as_text(), row[1].as_text(), qty});
  }
  std::sort(lots.begin(), lots.end(), [](const Lot& a, const Lot& b) {
    // Dates written YYYY-MM-DD sort correctly as text. An empty `skt` compares as "9999-99-99",
    // which puts that lot after the dated ones; equal dates are ordered by `lot`.
    const std::string a_skt = a.skt.empty() ? "9999-99-99" : a.skt;
    const std::string b_skt = b.skt.empty() ? "9999-99-99" : b.skt;
    return a_skt != b_skt ? a_skt < b_skt : a.lot < b.lot;
  });
  return lots;
}

std::int64_t party_balance(Ctx& ctx, const std::string& party_id) {
  const std::string scope = " AND " + quote_ident("party_id") + " = ?";
  // The filter leaves at most one group, and a party without ledger rows has none, which `one_of`
  // turns into 0.
  return one_of(sums_by(ctx, db::models::ledger(), "party_id", "amount", scope, {party_id}),
                party_id);
}

// Covers every branch of the organisation, since `sums_by` does not look at the context's branch.
// Parties without ledger rows are absent.
std::map<std::string, std::int64_t> balances(Ctx& ctx) {
  return sums_by(ctx, db::models::ledger(), "party_id", "amount", "", {});
}

std::map<std::string, std::int64_t> account_balances(Ctx& ctx) {
  return sums_by(ctx, db::models::cash_moves(), "account_id", "amount", "", {});
}

std::map<std::string, std::int64_t> account_balances_until(Ctx& ctx, const std::string& day) {
  // Compares as text and includes the whole day: "2024-03-05T18:30" sorts before "2024-03-05T99"
  // because no hour starts with 9, while "2024-03-06" sorts after it.
  return sums_by(ctx, db::models::cash_moves(), "account_id", "amount",
                 " AND " + quote_ident("date") + " <= ?", {day + "T99"});
}

std::map<std::string, std::int64_t> reserved_map(Ctx& ctx) {
  return open_order_quantities(ctx, "siparis");
}

// Same rule as `reserved_map`, applied to the other order type.
std::map<std::string, std::int64_t> incoming_map(Ctx& ctx) {
  return open_order_quantities(ctx, "tsiparis");
}

}  // namespace market::services
