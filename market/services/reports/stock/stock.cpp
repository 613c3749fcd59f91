/*
 * Builds the stock list with its critical variant and the list of lots near expiry, along with the
 * two counts that go with them. The stock lists share one builder, which joins active products to
 * a stock map in memory. The expiry list and its count share one grouped lot query, run directly
 * for the list and wrapped as a subquery for the count. Each count repeats the row conditions of
 * its list, so a condition changed in one place must be changed in the other.
 */
#include "market/services/reports/stock/stock.hpp"

#include <algorithm>
#include <set>

#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/sql.hpp"
#include "market/db/stock_lot_sums.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/reports/common/report_costs.hpp"
#include "market/services/reports/common/report_dates.hpp"
#include "market/services/reports/common/report_numbers.hpp"
#include "market/services/reports/common/report_reads.hpp"
#include "market/services/reports/common/report_rows.hpp"
#include "market/services/stock/branch_warehouse.hpp"

namespace market::services {
namespace {

using db::quote_ident;
using nlohmann::json;

// Loads stock and category names as maps first, then walks the active products by name and looks
// each one up, so the number of queries does not grow with the number of products.
ReportResult stock_report(Ctx& ctx, const ReportParams& params, bool critical_only) {
  // Called only for its check, its result being unused: a refused warehouse ends the report here,
  // before its stock is read.
  if (params.warehouse_id) branch_warehouse(ctx, *params.warehouse_id);
  const std::map<std::string, std::int64_t> stock = stock_map(ctx, params.warehouse_id);
  const auto categories = names_of(ctx, db::models::categories());
  const auto& products = db::models::products();
  db::Query query = ctx.q(products, false);
  query.where("active", true);
  ReportResult result{critical_only ? "Kritik stok listesi" : "Stok durumu ve değeri",
                      {{"name", "Ürün", "text"},
                       {"category", "Kategori", "text"},
                       {"brand", "Firma", "text"},
                       {"qty", "Mevcut", "qty"},
                       {"unit", "Birim", "text"},
                       {"min_stock", "Min.", "qty"},
                       {"buy_value", "Alış değeri", "money"},
                       {"sale_value", "Satış değeri", "money"},
                       {"status", "Durum", "text"}}};
  std::vector<json> rows;
  const db::ResultSet read = select_columns(
      ctx, products, query,
      {"id", "name", "category_id", "brand", "unit", "min_stock", "buy_price", "sale_price"},
      " ORDER BY " + quote_ident("name"));
  for (const auto& row : read.rows) {
    const auto in_stock = stock.find(text_of(row[0]));
    // A product with no entry in the stock map is listed with zero stock, not skipped.
    const std::int64_t q = in_stock == stock.end() ? 0 : in_stock->second;
    const std::int64_t min_stock = int_of(row[5]);
    // A minimum of 0 means none is set, so such a product is not critical even at zero stock.
    // Reaching the minimum already counts: with a minimum of 5000, a stock of 5000 is critical and
    // 5001 is not.
    const bool critical = min_stock != 0 && q <= min_stock;
    if (critical_only && !critical) continue;
    const auto category = categories.find(text_of(row[2]));
    rows.push_back({{"name", text_of(row[1])},
                    {"category", category == categories.end() ? "" : category->second},
                    {"brand", text_of(row[3])},
                    {"unit", text_of(row[4])},
                    {"qty", q},
                    {"min_stock", min_stock},
                    {"buy_value", value_at(int_of(row[6]), q)},
                    {"sale_value", value_at(int_of(row[7]), q)},
                    {"status", critical ? "Kritik" : ""}});
  }
  append_rows(result, std::move(rows), {"buy_value", "sale_value"});
  // Has to follow append_rows, because it works on the finished result: rows added afterwards
  // would not have passed through it.
  hide_costs(ctx, result, {"buy_value"});
  return result;
}

// The first matching limit wins, so the tests must stay in ascending order. The limits are
// inclusive: -1 is past its date, 0 (today) to 30 get the one-month label, 31 to 90 the
// three-month label, and 91 upwards the last one.
const char* expiry_status(std::int64_t days_left) {
  if (days_left < 0) return "GEÇMİŞ — satılamaz";
  if (days_left <= 30) return "1 ay içinde";
  if (days_left <= 90) return "3 ay içinde";
  return "6 ay içinde";
}

// One lot row of the expiry report. The date stays as text for sorting and display, while
// days_left is worked out once when the row is read.
struct ExpiringLot {
  std::string product_id, lot, skt;
  std::int64_t qty, days_left;
};

// SELECT skt, product_id, lot, SUM(qty) AS qty of every lot of the context's branch (of the
// organisation without one) with an expiry date not after `limit`: one range of the lot sums'
// expiry index, grouped in its order.
std::string lot_sums_expiring_by(Ctx& ctx, const std::string& limit, db::Params& params) {
  std::string sql = "SELECT " + column_list({"skt", "product_id", "lot"}) + ", SUM(" +
                    quote_ident("qty") + ") AS " + quote_ident("qty") + " FROM " +
                    quote_ident(std::string(db::STOCK_LOT_SUMS)) + " WHERE " +
                    quote_ident("org_id") + " = ? AND " + quote_ident("skt") + " > ? AND " +
                    quote_ident("skt") + " <= ?";
  // The values must stand in the order of the placeholders: organisation, lower bound, limit. The
  // branch value is added below only together with its condition.
  params.insert(params.end(), {ctx.org_id, "", limit});
  if (ctx.branch_id) {
    sql += " AND " + quote_ident("branch_id") + " = ?";
    params.emplace_back(*ctx.branch_id);
  }
  // Grouping by warehouse_id, which is not selected, gives one row per warehouse. A lot lying in
  // two warehouses makes two rows, and the callers' test for stock above 0 judges each by itself,
  // so a shortage in one does not cancel stock in the other.
  return sql + " GROUP BY " + column_list({"skt", "product_id", "warehouse_id", "lot"});
}

// Lots with stock above 0 and a valid expiry date not after `limit`.
std::vector<ExpiringLot> lots_expiring_by(Ctx& ctx, const std::string& limit) {
  db::Params params;
  const std::string sql = lot_sums_expiring_by(ctx, limit, params);
  std::vector<ExpiringLot> lots;
  for (const auto& row : ctx.db.select(sql, params).rows) {
    const std::int64_t qty = int_of(row[3]);
    const std::optional<std::int64_t> days_left = days_from_today(text_of(row[0]));
    // days_left is empty when the stored text yields no date; expiry_counts skips the same rows,
    // which keeps its figures equal to this list.
    if (qty <= 0 || !days_left) continue;
    lots.push_back({text_of(row[1]), text_of(row[2]), text_of(row[0]), qty, *days_left});
  }
  return lots;
}

}  // namespace

ReportResult stock_status(Ctx& ctx, const ReportParams& params) {
  return stock_report(ctx, params, false);
}

ReportResult critical_stock(Ctx& ctx, const ReportParams& params) {
  return stock_report(ctx, params, true);
}

// Picks the active products with a minimum first, then asks for the stock of just those ids. Its
// conditions together must equal the critical test in stock_report, or the figure and the list
// would disagree.
std::int64_t critical_count(Ctx& ctx) {
  const auto& products = db::models::products();
  db::Query query = ctx.q(products, false);
  query.where("active", true).where("min_stock", db::Cmp::ne, 0);
  const db::ResultSet read = select_columns(ctx, products, query, {"id", "min_stock"});
  std::vector<std::string> ids;
  for (const auto& row : read.rows) ids.push_back(text_of(row[0]));
  const std::map<std::string, std::int64_t> stock = stock_map_of(ctx, ids);
  std::int64_t count = 0;
  for (const auto& row : read.rows) {
    const auto in_stock = stock.find(text_of(row[0]));
    // As in stock_report, no stock entry counts as 0: a product with a minimum of 2000 and no
    // entry is counted.
    if ((in_stock == stock.end() ? 0 : in_stock->second) <= int_of(row[1])) ++count;
  }
  return count;
}

// Wraps the lot query as a subquery and counts its rows per expiry date, so that the day
// arithmetic is done once per date instead of once per lot.
ExpiryCounts expiry_counts(Ctx& ctx, std::int64_t days) {
  db::Params params;
  const std::string sql = "SELECT " + quote_ident("skt") + ", COUNT(*) FROM (" +
                          lot_sums_expiring_by(ctx, days_after(core::today(), days), params) +
                          ") lots WHERE " + quote_ident("qty") + " > ? GROUP BY " +
                          quote_ident("skt");
  // Belongs to the outer condition, whose placeholder comes after those of the subquery. It must
  // therefore be added after lot_sums_expiring_by has filled params.
  params.emplace_back(0);
  ExpiryCounts counts;
  for (const auto& row : ctx.db.select(sql, params).rows) {
    const std::optional<std::int64_t> days_left = days_from_today(text_of(row[0]));
    if (!days_left) continue;
    counts.lots += int_of(row[1]);
    // Expired lots are part of counts.lots as well: 3 lots past their date and 4 still to come
    // give lots 7 and expired 3.
    if (*days_left < 0) counts.expired += int_of(row[1]);
  }
  return counts;
}

ReportResult expiring_lots(Ctx& ctx, const ReportParams& params) {
  const std::int64_t days = report_days(params.days, 180);
  std::vector<ExpiringLot> lots = lots_expiring_by(ctx, days_after(core::today(), days));
  // Several lots of one product share an id, so the set asks for that product only once.
  std::set<std::string> ids;
  for (const ExpiringLot& lot : lots) ids.insert(lot.product_id);
  const auto products = rows_by_id(ctx, db::models::products(), ids, {"name", "unit"});
  // Dates written year first sort correctly as text. The stable sort leaves lots of the same date
  // in the order the query returned them.
  std::stable_sort(lots.begin(), lots.end(),
                   [](const ExpiringLot& a, const ExpiringLot& b) { return a.skt < b.skt; });
  ReportResult result{"Son kullanma tarihi takibi (" + std::to_string(days) + " gün)",
                      {{"name", "Ürün", "text"},
                       {"lot", "Parti/Lot", "text"},
                       {"skt", "SKT", "date"},
                       {"days_left", "Kalan gün", "number"},
                       {"qty", "Miktar", "qty"},
                       {"unit", "Birim", "text"},
                       {"status", "Durum", "text"}}};
  for (const ExpiringLot& lot : lots) {
    const auto product = products.find(lot.product_id);
    const bool known = product != products.end();
    // A lot whose product is not found still gets a row, with "?" as its name, so the number of
    // rows keeps matching expiry_counts.
    result.rows.push_back({{"name", known ? text_of(product->second[0]) : "?"},
                           {"lot", lot.lot},
                           {"skt", lot.skt},
                           {"days_left", lot.days_left},
                           {"qty", lot.qty},
                           {"unit", known ? text_of(product->second[1]) : ""},
                           {"status", expiry_status(lot.days_left)}});
  }
  return result;
}

}  // namespace market::services
