/*
 * Compares stock with the quantities sold over a recent window to find goods that barely move and
 * goods that will run short. Both reports load whole maps keyed by product id, walk the active
 * products once, and skip those that do not qualify. Rows are sorted while cost figures are still
 * present, then handed to append_rows, and hide_costs comes last. Quantities are thousandths of a
 * unit, and products of large values are formed in 128 bits.
 */
#include "market/services/reports/stock/movers.hpp"

#include <algorithm>
#include <set>

#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/sql.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/reports/common/report_costs.hpp"
#include "market/services/reports/common/report_dates.hpp"
#include "market/services/reports/common/report_numbers.hpp"
#include "market/services/reports/common/report_reads.hpp"
#include "market/services/reports/common/report_rows.hpp"
#include "market/services/reports/stock/sold_quantities.hpp"
#include "market/services/returns/line_shares.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// A sort key that puts "never" (null) where 1,000,000 days would go.
constexpr std::int64_t NEVER = 1'000'000;

// A product without movements may have no entry in these maps, which counts as zero.
std::int64_t found_or_zero(const std::map<std::string, std::int64_t>& sums, const std::string& id) {
  const auto it = sums.find(id);
  return it == sums.end() ? 0 : it->second;
}

// Null goes first in the descending sort of slow_movers and last in the ascending sort of
// reorder_suggestions, as long as real values are below NEVER.
std::int64_t key_of(const json& days) {
  return days.is_null() ? NEVER : days.get<std::int64_t>();
}

// Rows come ordered by name, and the stable sorts of the callers keep that order among equal keys.
db::ResultSet active_products(Ctx& ctx, const std::vector<std::string_view>& columns,
                              bool without_banned) {
  const auto& products = db::models::products();
  db::Query query = ctx.q(products, false);
  query.where("active", true);
  if (without_banned) query.where("banned", false);
  return select_columns(ctx, products, query, columns, " ORDER BY " + db::quote_ident("name"));
}

}  // namespace

ReportResult slow_movers(Ctx& ctx, const ReportParams& params) {
  const std::int64_t days = report_days(params.days, 90);
  const std::map<std::string, std::int64_t> stock = stock_map(ctx);
  const std::map<std::string, std::int64_t> sold =
      sold_since(ctx, days_after(core::today(), -days));
  std::vector<json> rows;
  std::set<std::string> slow;
  for (const auto& row :
       active_products(ctx, {"id", "name", "brand", "unit", "buy_price"}, false).rows) {
    const std::string& id = text_of(row[0]);
    const std::int64_t q = found_or_zero(stock, id);
    if (q <= 0) continue;
    // A negative sum is treated as nothing sold.
    const std::int64_t s = std::max<std::int64_t>(found_or_zero(sold, id), 0);
    // The sales are measured against the stock held now: with 5000 in stock, 500 sold stays on the
    // list and 501 drops off.
    if (static_cast<__int128>(s) * 10 > q) continue;
    // Collected so that the last sale is looked up for the listed products alone, after the loop.
    slow.insert(id);
    rows.push_back({{"product_id", id},
                    {"name", text_of(row[1])},
                    {"brand", text_of(row[2])},
                    {"qty", q},
                    {"unit", text_of(row[3])},
                    {"sold", s},
                    {"buy_value", value_at(int_of(row[4]), q)}});
  }
  const std::map<std::string, std::string> last = last_sales(ctx, slow);
  for (json& row : rows) {
    const auto last_sale = last.find(row["product_id"].get<std::string>());
    // The id served only to find the last sale and is not part of the finished row.
    row.erase("product_id");
    const std::string day = last_sale == last.end() ? "" : last_sale->second.substr(0, 10);
    // Past days count as negative days ahead: a sale 12 days ago gives -12 and idle_days 12.
    // Without a value idle_days is null and the text says never sold.
    const std::optional<std::int64_t> ahead = days_from_today(day);
    row["last_sale"] = day;
    row["idle_days"] = ahead ? json(-*ahead) : json();
    row["idle"] = ahead ? std::to_string(-*ahead) + " gün" : "Hiç satılmadı";
  }
  // Longest idle first, with never sold at the top; among equals the product tying up more money
  // leads.
  std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
    const std::int64_t ia = key_of(a["idle_days"]), ib = key_of(b["idle_days"]);
    if (ia != ib) return ia > ib;
    return a["buy_value"].get<std::int64_t>() > b["buy_value"].get<std::int64_t>();
  });
  ReportResult result{"Yavaş satan / ölü stok (son " + std::to_string(days) + " gün)",
                      {{"name", "Ürün", "text"},
                       {"brand", "Firma", "text"},
                       {"qty", "Stok", "qty"},
                       {"unit", "Birim", "text"},
                       {"sold", std::to_string(days) + " günde satış", "qty"},
                       {"last_sale", "Son satış", "date"},
                       {"idle", "Satışsız süre", "text"},
                       {"buy_value", "Bağlı para (alış)", "money"}}};
  append_rows(result, std::move(rows), {"buy_value"});
  // The sort above reads buy_value as a number, so hiding has to wait until after it.
  hide_costs(ctx, result, {"buy_value"});
  return result;
}

ReportResult reorder_suggestions(Ctx& ctx, const ReportParams& params) {
  const std::int64_t days = report_days(params.days, 90);
  // Both bounds matter: a negative lead or cover would shrink the need, and a huge one would
  // inflate the order.
  const std::int64_t lead = std::clamp<std::int64_t>(params.lead, 0, MAX_REPORT_DAYS);
  const std::int64_t cover = std::clamp<std::int64_t>(params.cover, 0, MAX_REPORT_DAYS);
  const std::map<std::string, std::int64_t> stock = stock_map(ctx);
  const std::map<std::string, std::int64_t> sold =
      sold_since(ctx, days_after(core::today(), -days));
  const std::map<std::string, std::int64_t> incoming = incoming_map(ctx);
  const std::map<std::string, std::int64_t> reserved = reserved_map(ctx);
  std::vector<json> rows;
  for (const auto& row :
       active_products(ctx, {"id", "name", "brand", "unit", "min_stock", "buy_price", "kdv_rate"},
                       true)
           .rows) {
    const std::string& id = text_of(row[0]);
    const std::int64_t s = std::max<std::int64_t>(found_or_zero(sold, id), 0);
    const std::int64_t min_stock = int_of(row[4]);
    const std::int64_t q = found_or_zero(stock, id), i = found_or_zero(incoming, id),
                       r = found_or_zero(reserved, id);
    // need × days, kept whole: daily × (lead + cover) + min_stock + r − q − i, daily = s ÷ days.
    const __int128 need =
        static_cast<__int128>(s) * (lead + cover) +
        static_cast<__int128>(days) * (static_cast<__int128>(min_stock) + r - q - i);
    // Nothing is suggested when stock and incoming goods cover the need. A product with neither
    // sales nor a minimum stock is skipped even if reservations exceed its stock.
    if (need <= 0 || (s == 0 && min_stock == 0)) continue;
    // `need` is still multiplied by days, so one whole unit in that scale is days × 1000.
    const __int128 unit = static_cast<__int128>(days) * 1000;
    // Rounds up to whole units. With 45000 sold in 90 days, lead + cover 21, minimum 5000, stock
    // 8000 and nothing reserved or incoming, need is 945000 - 270000 = 675000. Divided by 90000
    // that is 7.5, so 8000 is suggested.
    const std::int64_t suggest = static_cast<std::int64_t>((need + unit - 1) / unit * 1000);
    // Counts the stock on hand only, without incoming or reserved goods. With no sales there is no
    // end date and s cannot serve as a divisor, so the value is null and shown as a dash.
    const json left_days = s > 0 ? json(pro_rata(q, days, s)) : json();
    const std::int64_t buy_price = int_of(row[5]);
    rows.push_back(
        {{"product_id", id},
         {"name", text_of(row[1])},
         {"brand", text_of(row[2])},
         {"qty", q},
         {"incoming", i},
         {"reserved", r},
         {"daily", units_per_day(s, days)},
         {"left_days", left_days},
         {"suggest", suggest},
         {"unit", text_of(row[3])},
         {"cost", value_at(buy_price, suggest)},
         {"buy_price", buy_price},
         {"kdv_rate", int_of(row[6])},
         {"left",
          left_days.is_null() ? "—" : std::to_string(left_days.get<std::int64_t>()) + " gün"}});
  }
  // Products that run out soonest come first; those without recent sales, listed for their minimum
  // stock, come last.
  std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
    return key_of(a["left_days"]) < key_of(b["left_days"]);
  });
  ReportResult result{"Sipariş önerisi (son " + std::to_string(days) + " günün satış hızı, " +
                          std::to_string(lead) + " gün tedarik + " + std::to_string(cover) +
                          " gün stok)",
                      {{"name", "Ürün", "text"},
                       {"brand", "Firma", "text"},
                       {"qty", "Stok", "qty"},
                       {"incoming", "Yolda", "qty"},
                       {"reserved", "Rezerve", "qty"},
                       {"daily", "Günlük satış", "number"},
                       {"left", "Kaç güne yeter", "text"},
                       {"suggest", "Önerilen sipariş", "qty"},
                       {"unit", "Birim", "text"},
                       {"cost", "Tahmini tutar", "money"}}};
  append_rows(result, std::move(rows), {"cost"});
  // buy_price is in the rows without being a column, so it has to be hidden by name too.
  hide_costs(ctx, result, {"cost", "buy_price"});
  return result;
}

}  // namespace market::services
