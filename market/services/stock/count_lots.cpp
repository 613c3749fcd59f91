/*
 * Reads a warehouse's stock per product, lot and expiry date for the counting code. warehouse_lots
 * splits the wanted product ids into batches, read_sums runs one grouped query per batch and
 * appends to a shared map, and the lists are sorted once all batches are in. Lot bookings rely on
 * that order to use up the earliest expiry first.
 */
#include "market/services/stock/count_lots.hpp"

#include <algorithm>

#include "market/db/sql.hpp"
#include "market/db/stock_lot_sums.hpp"

namespace market::services {
namespace {

using db::quote_ident;

// Bound values per statement stay well below both databases' limits.
constexpr std::size_t IDS_PER_QUERY = 500;

// With `all` set, `ids` is ignored and the product condition is left out. Otherwise `ids` must not
// be empty, since the IN list would have no values; the batch loop below guarantees that.
void read_sums(Ctx& ctx, const std::string& warehouse_id, const std::vector<std::string>& ids,
               bool all, std::map<std::string, std::vector<Lot>>& out) {
  std::string sql = "SELECT " + quote_ident("product_id") + ", " + quote_ident("lot") + ", " +
                    quote_ident("skt") + ", SUM(" + quote_ident("qty") + ") FROM " +
                    quote_ident(std::string(db::STOCK_LOT_SUMS)) + " WHERE " +
                    quote_ident("org_id") + " = ? AND " + quote_ident("warehouse_id") + " = ?";
  db::Params params{db::Value(ctx.org_id), db::Value(warehouse_id)};
  if (!all) {
    sql += " AND " + quote_ident("product_id") + " IN (";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      sql += i == 0 ? "?" : ", ?";
      params.push_back(db::Value(ids[i]));
    }
    sql += ")";
  }
  sql += " GROUP BY " + quote_ident("product_id") + ", " + quote_ident("lot") + ", " +
         quote_ident("skt");
  for (const auto& row : ctx.db.select(sql, params).rows) {
    const std::int64_t qty = row[3].is_null() ? 0 : row[3].as_int();
    // Records that cancel out are dropped, so a product whose records all sum to zero has no entry
    // in the map at all.
    if (qty == 0) continue;
    const auto text = [&](std::size_t i) { return row[i].is_null() ? "" : row[i].as_text(); };
    out[row[0].as_text()].push_back({text(1), text(2), qty});
  }
}

// A missing expiry counts as the latest date, so dated goods come before undated ones. Dates are
// compared as text, and equal dates fall back to the lot.
bool first_expiry_first(const Lot& a, const Lot& b) {
  const std::string a_skt = a.skt.empty() ? "9999-99-99" : a.skt;
  const std::string b_skt = b.skt.empty() ? "9999-99-99" : b.skt;
  return a_skt != b_skt ? a_skt < b_skt : a.lot < b.lot;
}

}  // namespace

std::map<std::string, std::vector<Lot>> warehouse_lots(
    Ctx& ctx, const std::string& warehouse_id,
    const std::optional<std::vector<std::string>>& product_ids) {
  std::map<std::string, std::vector<Lot>> out;
  if (!product_ids) {
    read_sums(ctx, warehouse_id, {}, true, out);
  } else {
    // For 1200 ids this runs three queries, with 500, 500 and 200 values; an empty list runs none
    // and gives an empty map.
    for (std::size_t at = 0; at < product_ids->size(); at += IDS_PER_QUERY) {
      const auto from = product_ids->begin() + static_cast<std::ptrdiff_t>(at);
      const auto to = product_ids->begin() + static_cast<std::ptrdiff_t>(
                                                 std::min(product_ids->size(), at + IDS_PER_QUERY));
      read_sums(ctx, warehouse_id, std::vector<std::string>(from, to), false, out);
    }
  }
  for (auto& [product_id, lots] : out) std::sort(lots.begin(), lots.end(), first_expiry_first);
  return out;
}

}  // namespace market::services
