/*
 * Builds a shop's reports as JSON from SQL written out by hand, reading through the session and
 * writing nothing. A report key is looked up in a table, and the function found there runs its
 * queries, turns the rows into JSON objects and, where the order rests on computed figures, sorts
 * them in C++. The dashboard calls several of the same functions and adds queries of its own. The
 * queries share scope fragments with positional placeholders, so each parameter list must follow
 * the order of the question marks in the finished text. Money is held in whole numbers and
 * quantities in thousandths of a unit, hence the divisions by 1000.
 */
#include "bench/reports/handwritten_reports.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <date/date.h>

#include "bench/reports/report_shop.hpp"

namespace market::bench {
namespace {

using db::Params;
using db::Value;
using nlohmann::json;

// The fixed day from which ages, look-back periods and due dates are counted, so the figures do
// not move with the clock.
constexpr const char* TODAY = "2026-12-31";
// Dates are compared as text: "T99" sorts after any real time of the day, so "2026-12-31T23:59"
// still falls inside the range.
constexpr const char* END = "2026-12-31T99";

// Branch-scoped rows of alias `a`: three parameters (organisation, false, branch).
std::string branch_scope(const char* a) {
  // Rows without a branch count for the branch too. The brackets around the OR keep the
  // organisation and deleted tests in force for those rows.
  const std::string p = std::string(a) + ".";
  return p + "\"org_id\" = ? AND " + p + "\"deleted\" = ? AND (" + p + "\"branch_id\" = ? OR " + p +
         "\"branch_id\" IS NULL)";
}
// The values for branch_scope in the order of its placeholders. Conditions that come later in the
// SQL get their values appended through with().
Params branch_params() {
  return {SHOP_ORG, false, SHOP_BRANCH};
}
// The scope for tables read across the whole organisation. It takes two parameters, the
// organisation and then false for deleted.
std::string org_scope(const char* a) {
  const std::string p = std::string(a) + ".";
  return p + "\"org_id\" = ? AND " + p + "\"deleted\" = ?";
}

// Appends values after the given ones, so it fits only where the extra placeholders stand later in
// the SQL. The list is taken by value, which leaves the caller's own list unchanged.
Params with(Params params, std::initializer_list<Value> more) {
  params.insert(params.end(), more);
  return params;
}

// Divides with exact halves going to the even neighbour, for a positive d: 2500 / 1000 gives 2 and
// 3500 / 1000 gives 4. C++ division cuts towards zero, so a negative remainder is first shifted to
// make q the floor: for -2500, q goes from -2 to -3 and r becomes 500, and the tie then goes to
// -2.
std::int64_t half_even(std::int64_t x, std::int64_t d) {
  std::int64_t q = x / d, r = x % d;
  if (r < 0) r += d, --q;
  return 2 * r > d || (2 * r == d && q % 2 != 0) ? q + 1 : q;
}

// nearbyint follows the current rounding mode, by default halves to even, so 12.25 becomes 12.2.
double one_decimal(double x) {
  return std::nearbyint(x * 10) / 10;
}

// Days since 1970-01-01, read from the first ten characters, so a time after the date is ignored.
// The text must begin with YYYY-MM-DD; an empty string makes stoi throw.
std::int64_t day_number(const std::string& ymd) {
  const date::year_month_day d{date::year{std::stoi(ymd.substr(0, 4))},
                               date::month{static_cast<unsigned>(std::stoi(ymd.substr(5, 2)))},
                               date::day{static_cast<unsigned>(std::stoi(ymd.substr(8, 2)))}};
  return date::sys_days{d}.time_since_epoch().count();
}

// The inverse of day_number. The zero padding matters, because the SQL compares dates as text and
// "2026-9-01" would sort after "2026-12-01".
std::string day_text(std::int64_t n) {
  const date::year_month_day d{date::sys_days{date::days{n}}};
  char out[24];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return out;
}

// Going through the day number carries over month and year ends: 30 days from 2026-12-31 is
// 2027-01-30, and -13 gives 2026-12-18.
std::string days_from(const std::string& day, std::int64_t n) {
  return day_text(day_number(day) + n);
}

// Gives one row for each day with a sale or a return; a day with neither is absent rather than
// zero. Returns are summed as a positive figure in their own column and taken off in "net", so a
// day with returns alone has a count of 0. Both bounds are plain dates, and the last day is
// included whole.
json daily_sales(db::Session& s, const std::string& from, const std::string& to) {
  const auto rows = s.select(
      "SELECT substr(d.\"date\", 1, 10), "
      "SUM(CASE WHEN d.\"doc_type\" = 'satis' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN d.\"doc_type\" = 'satis' THEN d.\"total\" ELSE 0 END), "
      "SUM(CASE WHEN d.\"doc_type\" = 'satis' THEN d.\"kdv\" ELSE 0 END), "
      "SUM(CASE WHEN d.\"doc_type\" = 'satis' THEN d.\"credit\" ELSE 0 END), "
      "SUM(CASE WHEN d.\"doc_type\" = 'satis_iade' THEN d.\"total\" ELSE 0 END) "
      "FROM \"documents\" d WHERE " +
          branch_scope("d") +
          " AND d.\"doc_type\" IN ('satis', 'satis_iade') AND d.\"status\" <> 'iptal' "
          "AND d.\"date\" >= ? AND d.\"date\" <= ? GROUP BY 1 ORDER BY 1",
      with(branch_params(), {from, to + "T99"}));
  json out = json::array();
  for (const auto& r : rows.rows) {
    out.push_back({{"day", r[0].as_text()},
                   {"count", r[1].as_int()},
                   {"total", r[2].as_int()},
                   {"kdv", r[3].as_int()},
                   {"credit", r[4].as_int()},
                   {"returns", r[5].as_int()},
                   {"net", r[2].as_int() - r[5].as_int()}});
  }
  return out;
}

// Makes return lines count against sales inside a SUM. It expects the documents table under the
// alias d.
const char* SIGN = "(CASE WHEN d.\"doc_type\" = 'satis_iade' THEN -1 ELSE 1 END)";
// round(cost × qty ÷ 1000), exact halves to even, for the shop's non-negative lines.
const char* LINE_COST =
    "(l.\"cost\" * l.\"qty\" / 1000 + CASE WHEN l.\"cost\" * l.\"qty\" % 1000 > 500 OR "
    "(l.\"cost\" * l.\"qty\" % 1000 = 500 AND l.\"cost\" * l.\"qty\" / 1000 % 2 = 1) THEN 1 "
    "ELSE 0 END)";

// The shared FROM and WHERE for document lines. Its parameters are the three of branch_scope, then
// false for the line's deleted flag, then the two date bounds. The document type is left open, so
// the caller must add it: product_sales and profit take sales and returns, while kdv takes
// purchases as well.
std::string sold_lines_from() {
  return " FROM \"doc_lines\" l JOIN \"documents\" d ON d.\"id\" = l.\"doc_id\" WHERE " +
         branch_scope("d") +
         " AND l.\"deleted\" = ? AND d.\"status\" <> 'iptal' AND d.\"date\" >= ? AND "
         "d.\"date\" <= ?";
}

// Groups by product, so a product whose name differs between lines is still one row, shown under
// the smallest name. Lines without a product are kept apart by name instead. The cost is rounded
// per line before it is summed: two lines of cost 5 and quantity 500 come to 2.5 each, are rounded
// to 2, and add up to 4.
json product_sales(db::Session& s, const std::string& from, const std::string& to) {
  const std::string sign = SIGN;
  const auto rows = s.select(
      "SELECT MIN(l.\"name\"), MIN(l.\"unit\"), SUM(" + sign + " * l.\"qty\"), SUM(" + sign +
          " * l.\"total\"), SUM(" + sign + " * l.\"kdv\"), SUM(" + sign + " * " + LINE_COST + ")" +
          sold_lines_from() +
          " AND d.\"doc_type\" IN ('satis', 'satis_iade') GROUP BY l.\"product_id\", CASE WHEN "
          "l.\"product_id\" IS NULL THEN l.\"name\" ELSE '' END",
      with(branch_params(), {false, from, to + "T99"}));
  std::vector<json> out;
  out.reserve(rows.rows.size());
  for (const auto& r : rows.rows) {
    const std::int64_t total = r[3].as_int(), kdv = r[4].as_int(), cost = r[5].as_int();
    // Profit is measured here against the total with kdv, unlike profit(), which starts from the
    // net. A total of 2000 with a cost of 1500 gives a margin of 25.0. A total of zero, as when
    // returns cancel the sales, gets 0.0 instead of a division by zero.
    out.push_back({{"name", r[0].as_text()},
                   {"qty", r[2].as_int()},
                   {"unit", r[1].as_text()},
                   {"total", total},
                   {"kdv", kdv},
                   {"net", total - kdv},
                   {"cost", cost},
                   {"profit", total - cost},
                   {"margin", total == 0 ? 0.0 : one_decimal((total - cost) * 100.0 / total)}});
  }
  // Largest total first. abc() relies on this order when it adds up cumulative shares.
  std::stable_sort(out.begin(), out.end(), [](const json& a, const json& b) {
    return a["total"].get<std::int64_t>() > b["total"].get<std::int64_t>();
  });
  return json(std::move(out));
}

json sales_by_party(db::Session& s) {
  // Ledger balance per party over the whole organisation and all dates, while the sales below are
  // limited to the branch and the year.
  std::unordered_map<std::string, std::int64_t> balance;
  for (const auto& r :
       s.select("SELECT g.\"party_id\", SUM(g.\"amount\") FROM \"ledger\" g WHERE " +
                    org_scope("g") + " GROUP BY g.\"party_id\"",
                {SHOP_ORG, false})
           .rows) {
    balance[r[0].as_text()] = r[1].as_int();
  }
  const auto rows = s.select(
      "SELECT d.\"party_id\", MIN(d.\"party_name\"), COUNT(*), SUM(d.\"total\"), "
      "SUM(d.\"credit\") FROM \"documents\" d WHERE " +
          branch_scope("d") +
          " AND d.\"doc_type\" = 'satis' AND d.\"status\" <> 'iptal' AND d.\"party_id\" IS NOT "
          "NULL AND d.\"date\" >= ? AND d.\"date\" <= ? GROUP BY d.\"party_id\"",
      with(branch_params(), {YEAR_FROM, END}));
  std::vector<json> out;
  for (const auto& r : rows.rows) {
    // A party with sales but no ledger rows gets a balance of 0, because the map creates the
    // missing entry with that value.
    out.push_back({{"name", r[1].as_text()},
                   {"count", r[2].as_int()},
                   {"total", r[3].as_int()},
                   {"credit", r[4].as_int()},
                   {"balance", balance[r[0].as_text()]}});
  }
  std::stable_sort(out.begin(), out.end(), [](const json& a, const json& b) {
    return a["total"].get<std::int64_t>() > b["total"].get<std::int64_t>();
  });
  return json(std::move(out));
}

// Stock per product as a subquery, with the organisation and the branch as parameters. Rows with
// an empty branch are counted in. A product without stock rows yields no row here, so a query that
// joins this must turn the NULL into 0.
const char* BRANCH_STOCK =
    "(SELECT \"product_id\", SUM(\"qty\") AS q FROM \"stock_lot_sums\" WHERE \"org_id\" = ? AND "
    "\"branch_id\" IN (?, '') GROUP BY \"product_id\")";

// With critical set, keeps only products at or below their minimum. A minimum of 0 means that none
// is set, so such a product is not critical even with no stock.
json stock(db::Session& s, bool critical) {
  // The parameters follow the text, not the importance of the conditions: false for the category
  // join, organisation and branch for the stock subquery, organisation and false for the product
  // scope, then true for active. Moving a join means moving its values.
  const auto rows = s.select(
      std::string("SELECT p.\"name\", COALESCE(c.\"name\", ''), p.\"brand\", p.\"unit\", "
                  "COALESCE(t.q, 0), p.\"min_stock\", p.\"buy_price\", p.\"sale_price\" FROM "
                  "\"products\" p LEFT JOIN \"categories\" c ON c.\"id\" = p.\"category_id\" AND "
                  "c.\"org_id\" = p.\"org_id\" AND c.\"deleted\" = ? LEFT JOIN ") +
          BRANCH_STOCK + " t ON t.\"product_id\" = p.\"id\" WHERE " + org_scope("p") +
          " AND p.\"active\" = ?" +
          (critical ? " AND p.\"min_stock\" <> 0 AND COALESCE(t.q, 0) <= p.\"min_stock\"" : "") +
          " ORDER BY p.\"name\"",
      {false, SHOP_ORG, SHOP_BRANCH, SHOP_ORG, false, true});
  json out = json::array();
  for (const auto& r : rows.rows) {
    const std::int64_t q = r[4].as_int(), min = r[5].as_int();
    // Prices are per whole unit and q is in thousandths, so 1500 at a price of 250 is worth 375.
    // The status repeats the test of the critical filter, so the full list marks the same products
    // that the critical list holds.
    out.push_back({{"name", r[0].as_text()},
                   {"category", r[1].as_text()},
                   {"brand", r[2].as_text()},
                   {"unit", r[3].as_text()},
                   {"qty", q},
                   {"min_stock", min},
                   {"buy_value", half_even(r[6].as_int() * q, 1000)},
                   {"sale_value", half_even(r[7].as_int() * q, 1000)},
                   {"status", min != 0 && q <= min ? "Kritik" : ""}});
  }
  return out;
}

// Lists lots with stock left whose date falls within the given days. There is no lower bound, so
// lots already past their date are listed too. Lots with an empty date are left out, and HAVING
// drops those whose quantities add up to zero or less.
json expiry(db::Session& s, std::int64_t days) {
  const std::int64_t today = day_number(TODAY);
  const auto rows = s.select(
      "SELECT COALESCE(p.\"name\", '?'), t.\"lot\", t.\"skt\", t.q, COALESCE(p.\"unit\", '') FROM "
      "(SELECT \"product_id\", \"warehouse_id\", \"lot\", \"skt\", SUM(\"qty\") AS q FROM "
      "\"stock_lot_sums\" WHERE \"org_id\" = ? AND \"branch_id\" IN (?, '') AND \"skt\" <> '' AND "
      "\"skt\" <= ? GROUP BY \"product_id\", \"warehouse_id\", \"lot\", \"skt\" HAVING "
      "SUM(\"qty\") "
      "> 0) t LEFT JOIN \"products\" p ON p.\"id\" = t.\"product_id\" ORDER BY t.\"skt\"",
      {SHOP_ORG, SHOP_BRANCH, days_from(TODAY, days)});
  json out = json::array();
  for (const auto& r : rows.rows) {
    // Negative once the date has passed. A lot that expires today has 0 days left and still falls
    // in the first month's group; -1 is the first value counted as past.
    const std::int64_t left = day_number(r[2].as_text()) - today;
    out.push_back({{"name", r[0].as_text()},
                   {"lot", r[1].as_text()},
                   {"skt", r[2].as_text()},
                   {"days_left", left},
                   {"qty", r[3].as_int()},
                   {"unit", r[4].as_text()},
                   {"status", left < 0     ? "GEÇMİŞ — satılamaz"
                              : left <= 30 ? "1 ay içinde"
                              : left <= 90 ? "3 ay içinde"
                                           : "6 ay içinde"}});
  }
  return out;
}

// The zeros and the empty date are the meaning of "no stock" and "not sold", because callers look
// products up with operator[], which creates missing entries from these defaults.
struct Movement {
  std::int64_t stock = 0, sold = 0;
  std::string last_sale;
};

// Branch stock, the net quantity sold since `start` and the last sale date per product.
std::unordered_map<std::string, Movement> movements(db::Session& s, const std::string& start) {
  // Two queries fill the same map, so a product found by just one of them keeps the defaults for
  // the other's fields.
  std::unordered_map<std::string, Movement> out;
  for (const auto& r : s.select(std::string("SELECT \"product_id\", q FROM ") + BRANCH_STOCK + " t",
                                {SHOP_ORG, SHOP_BRANCH})
                           .rows) {
    out[r[0].as_text()].stock = r[1].as_int();
  }
  // The start date limits the quantity but not the last sale, which is searched over all dates; a
  // product last sold years ago still gets its date. The minus turns outgoing stock into a
  // positive sold quantity, which returns then reduce.
  for (const auto& r :
       s.select("SELECT m.\"product_id\", -SUM(CASE WHEN m.\"date\" >= ? THEN m.\"qty\" ELSE 0 "
                "END), MAX(CASE WHEN m.\"kind\" = 'satis' THEN m.\"date\" END) FROM "
                "\"stock_moves\" m WHERE " +
                    org_scope("m") +
                    " AND m.\"kind\" IN ('satis', 'satis_iade') GROUP BY m.\"product_id\"",
                {start, SHOP_ORG, false})
           .rows) {
    Movement& m = out[r[0].as_text()];
    m.sold = r[1].as_int();
    // The date is NULL when a product has returns but no sale.
    m.last_sale = r[2].is_null() ? "" : r[2].as_text();
  }
  return out;
}

// Lists products in stock that sold little over the given days, longest idle first.
json slow_movers(db::Session& s, std::int64_t days) {
  auto moved = movements(s, days_from(TODAY, -days));
  const std::int64_t today = day_number(TODAY);
  std::vector<json> out;
  for (const auto& r : s.select("SELECT p.\"id\", p.\"name\", p.\"brand\", p.\"unit\", "
                                "p.\"buy_price\" FROM \"products\" p WHERE " +
                                    org_scope("p") + " AND p.\"active\" = ?",
                                {SHOP_ORG, false, true})
                           .rows) {
    const Movement& m = moved[r[0].as_text()];
    if (m.stock <= 0) continue;
    // More returns than sales in the period would give a negative quantity; it counts as nothing
    // sold.
    const std::int64_t sold = std::max<std::int64_t>(m.sold, 0);
    // Leaves out products that sold more than a tenth of their present stock. With 50,000 in
    // stock, 5,000 sold keeps the product in the list and 5,001 takes it out.
    if (sold * 10 > m.stock) continue;
    const std::string last = m.last_sale.substr(0, 10);
    // Null stands for a product without a sale on record and must be tested before the value is
    // read as a number, as the label and the sort below do.
    const json idle = last.empty() ? json(nullptr) : json(today - day_number(last));
    out.push_back(
        {{"name", r[1].as_text()},
         {"brand", r[2].as_text()},
         {"qty", m.stock},
         {"unit", r[3].as_text()},
         {"sold", sold},
         {"last_sale", last},
         {"idle_days", idle},
         {"buy_value", half_even(r[4].as_int() * m.stock, 1000)},
         {"idle", idle.is_null() ? "Hiç satılmadı" : std::to_string(idle.get<int>()) + " gün"}});
  }
  // Treats a product without a sale as idle for a million days, which puts it ahead of those with
  // a date.
  const auto idle_of = [](const json& row) {
    return row["idle_days"].is_null() ? 1'000'000 : row["idle_days"].get<std::int64_t>();
  };
  // Among products idle equally long, the one with the most money tied up comes first.
  std::stable_sort(out.begin(), out.end(), [&](const json& a, const json& b) {
    if (idle_of(a) != idle_of(b)) return idle_of(a) > idle_of(b);
    return a["buy_value"].get<std::int64_t>() > b["buy_value"].get<std::int64_t>();
  });
  return json(std::move(out));
}

// What is still to be delivered per product on the branch's documents of one type, in the three
// listed statuses. Partly delivered lines count with the rest: 10,000 ordered and 4,000 delivered
// leaves 6,000.
std::unordered_map<std::string, std::int64_t> open_orders(db::Session& s, const char* type) {
  std::unordered_map<std::string, std::int64_t> out;
  for (const auto& r : s.select("SELECT l.\"product_id\", SUM(l.\"qty\" - l.\"delivered\") FROM "
                                "\"doc_lines\" l JOIN \"documents\" d ON d.\"id\" = l.\"doc_id\" "
                                "WHERE l.\"org_id\" = ? AND l.\"deleted\" = ? AND d.\"deleted\" = "
                                "? AND d.\"doc_type\" = ? AND d.\"status\" IN ('acik', 'kismi', "
                                "'onaylandi') AND d.\"branch_id\" = ? GROUP BY l.\"product_id\"",
                                {SHOP_ORG, false, false, type, SHOP_BRANCH})
                           .rows) {
    out[r[0].as_text()] = r[1].as_int();
  }
  return out;
}

// Suggests purchases from the average daily sales of the last `days` days, which must be above
// zero because it is the divisor. `lead` and `cover` are added together as the number of days the
// stock has to last.
json reorder(db::Session& s, std::int64_t days, std::int64_t lead, std::int64_t cover) {
  auto moved = movements(s, days_from(TODAY, -days));
  auto reserved = open_orders(s, "siparis");
  auto incoming = open_orders(s, "tsiparis");
  std::vector<json> out;
  for (const auto& r : s.select("SELECT p.\"id\", p.\"name\", p.\"brand\", p.\"unit\", "
                                "p.\"buy_price\", p.\"kdv_rate\", p.\"min_stock\" FROM "
                                "\"products\" p WHERE " +
                                    org_scope("p") + " AND p.\"active\" = ? AND p.\"banned\" = ?",
                                {SHOP_ORG, false, true, false})
                           .rows) {
    const std::string id = r[0].as_text();
    const Movement& m = moved[id];
    // Clamped at zero so that a period with more returns than sales does not lower the need.
    const double daily = std::max<std::int64_t>(m.sold, 0) / static_cast<double>(days);
    const std::int64_t min = r[6].as_int(), in = incoming[id], res = reserved[id];
    // Expected sales, minimum and reserved stock, less what is there or on its way. With 1,000
    // sold a day, 7 + 30 days, a minimum of 5,000, 2,000 reserved, 10,000 in stock and 4,000
    // incoming: 37,000 + 5,000 + 2,000 - 10,000 - 4,000 = 30,000.
    const double need = daily * (lead + cover) + min + res - m.stock - in;
    // A product with neither sales nor a minimum is skipped even when an open order reserves it.
    if (need <= 0 || (daily == 0 && min == 0)) continue;
    // Rounded up to whole units, so a need of 29,001 becomes 30,000.
    const std::int64_t suggest = static_cast<std::int64_t>(std::ceil(need / 1000)) * 1000;
    // Days until the stock runs out at the present pace. Without sales there is no pace to divide
    // by, so it is null.
    const json left = daily > 0 ? json(std::nearbyint(m.stock / daily)) : json(nullptr);
    // The daily figure is shown in whole units with two decimals, so 1,234 becomes 1.23; the
    // quantities stay in thousandths.
    out.push_back(
        {{"product_id", id},
         {"name", r[1].as_text()},
         {"brand", r[2].as_text()},
         {"qty", m.stock},
         {"incoming", in},
         {"reserved", res},
         {"daily", std::nearbyint(daily / 1000 * 100) / 100},
         {"left_days", left},
         {"suggest", suggest},
         {"unit", r[3].as_text()},
         {"cost", half_even(r[4].as_int() * suggest, 1000)},
         {"buy_price", r[4].as_int()},
         {"kdv_rate", r[5].as_int()},
         {"left", left.is_null() ? "—" : std::to_string(left.get<std::int64_t>()) + " gün"}});
  }
  // Products without a known run-out day are sorted to the end, and those that run out soonest
  // come first.
  const auto left_of = [](const json& row) {
    return row["left_days"].is_null() ? 1e6 : row["left_days"].get<double>();
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const json& a, const json& b) { return left_of(a) < left_of(b); });
  return json(std::move(out));
}

// Classes products by their share of turnover, using the descending order in which product_sales
// returns them.
json abc(db::Session& s, std::int64_t days) {
  json rows = product_sales(s, days_from(TODAY, -days), TODAY);
  std::int64_t tot = 0;
  json kept = json::array();
  for (json& row : rows) {
    // Products whose returns equal or exceed their sales are dropped, so that the shares are taken
    // from positive totals and the cumulative share can only rise. The total is read before the
    // row is moved away.
    if (row["total"].get<std::int64_t>() > 0) {
      tot += row["total"].get<std::int64_t>();
      kept.push_back(std::move(row));
    }
  }
  if (tot == 0) tot = 1;
  std::int64_t cum = 0;
  for (json& row : kept) {
    const std::int64_t total = row["total"].get<std::int64_t>();
    // The class depends on the share reached before this product, so the one that crosses 80
    // percent is still an A. Totals of 700, 200, 60 and 40 start at 0, 70, 90 and 96 percent and
    // become A, A, B and C.
    const double before = cum * 100.0 / tot;
    row["share"] = one_decimal(total * 100.0 / tot);
    row["cls"] = before < 80 ? "A" : (before < 95 ? "B" : "C");
    cum += total;
    // Taken from the running sum rather than from the rounded shares, so the last row comes to
    // 100.0.
    row["cum"] = one_decimal(cum * 100.0 / tot);
  }
  return kept;
}

// Lists cancelled sales together with sale and purchase returns. The status is tested for sales
// alone, so returns appear whatever their status.
json cancellations(db::Session& s) {
  const auto rows = s.select(
      "SELECT d.\"date\", d.\"no\", d.\"doc_type\", d.\"party_name\", d.\"total\", "
      "d.\"user_name\", d.\"note\" FROM \"documents\" d WHERE " +
          branch_scope("d") +
          " AND d.\"date\" >= ? AND d.\"date\" <= ? AND ((d.\"doc_type\" = 'satis' AND "
          "d.\"status\" = 'iptal') OR d.\"doc_type\" IN ('satis_iade', 'alis_iade')) ORDER BY "
          "d.\"date\" DESC",
      with(branch_params(), {YEAR_FROM, END}));
  json out = json::array();
  for (const auto& r : rows.rows) {
    const std::string type = r[2].as_text();
    const std::string party = r[3].as_text();
    // The query lets three types through, so the last label can only mean a purchase return. A
    // document without a party name is shown as a retail sale.
    out.push_back({{"date", r[0].as_text()},
                   {"no", r[1].as_text()},
                   {"type", type == "satis"        ? "Satış iptali"
                            : type == "satis_iade" ? "Satış iadesi"
                                                   : "Alış iadesi"},
                   {"party", party.empty() ? "Perakende" : party},
                   {"total", r[4].as_int()},
                   {"user", r[5].as_text()},
                   {"note", r[6].as_text()}});
  }
  return out;
}

// Ages the open ledger debts of each party. Credits pay off the debts in ledger order, and what
// remains is spread over groups by days overdue. The flag picks the side: parties with a negative
// balance when set, those with a positive one otherwise.
json receivables(db::Session& s, bool suppliers) {
  std::unordered_map<std::string, std::vector<std::string>> parties;
  for (const auto& r : s.select("SELECT p.\"id\", p.\"name\", p.\"phone\", p.\"village\" FROM "
                                "\"parties\" p WHERE " +
                                    org_scope("p"),
                                {SHOP_ORG, false})
                           .rows) {
    parties[r[0].as_text()] = {r[1].as_text(), r[2].as_text(), r[3].as_text()};
  }
  const std::int64_t today = day_number(TODAY);
  // The loop below needs a party's entries next to each other, and pays debts in the order they
  // come. Without this ordering a party would be split into several rows and the wrong debts would
  // count as paid.
  const auto entries = s.select(
      "SELECT g.\"party_id\", g.\"amount\", g.\"date\", g.\"due_date\" FROM \"ledger\" g WHERE " +
          org_scope("g") + " ORDER BY g.\"party_id\", g.\"date\", g.\"created_at\"",
      {SHOP_ORG, false});
  std::vector<json> out;
  std::size_t i = 0;
  const auto& rows = entries.rows;
  while (i < rows.size()) {
    const std::string party = rows[i][0].as_text();
    std::vector<std::pair<std::int64_t, std::int64_t>> debts;  // due day, amount
    std::int64_t credit = 0;
    // Takes the entries of one party and leaves i on the first entry of the next. It moves at
    // least one step, since the first row matches itself, so the outer loop ends.
    for (; i < rows.size() && rows[i][0].as_text() == party; ++i) {
      const std::int64_t amount = rows[i][1].as_int();
      if (amount > 0) {
        // A debt without a due date is due on the day it was entered.
        const std::string due =
            rows[i][3].is_null() ? rows[i][2].as_text().substr(0, 10) : rows[i][3].as_text();
        debts.emplace_back(day_number(due), amount);
      } else {
        // The amount is zero or negative here, so subtracting it adds to the credit.
        credit -= amount;
      }
    }
    // The open amounts by lateness: not yet due, then 1 to 30, 31 to 60, 61 to 90 and more than 90
    // days.
    std::int64_t b[5] = {0, 0, 0, 0, 0}, weighted = 0;
    for (auto& [due, amount] : debts) {
      // Uses up the credit from the earliest entry on. Debts of 100 and 50 with a credit of 120:
      // the first is paid in full, the second takes the remaining 20, and 30 stays open.
      const std::int64_t used = std::min(amount, credit);
      credit -= used;
      const std::int64_t left = amount - used;
      if (left == 0) continue;
      const std::int64_t late = today - due;
      b[late <= 0 ? 0 : late <= 30 ? 1 : late <= 60 ? 2 : late <= 90 ? 3 : 4] += left;
      // Days late times the open amount, for the average below. Amounts not yet due add nothing.
      weighted += std::max<std::int64_t>(late, 0) * left;
    }
    // Credit is left over only once every debt is paid, so a negative balance comes with empty
    // groups.
    const std::int64_t balance = b[0] + b[1] + b[2] + b[3] + b[4] - credit;
    const auto known = parties.find(party);
    // Drops settled parties, parties missing from the map, such as deleted ones, and those on the
    // other side of the account.
    if (balance == 0 || known == parties.end() || (suppliers ? balance >= 0 : balance <= 0)) {
      continue;
    }
    // The part of the balance past its due date, or 0 for a negative balance. It also weights the
    // average: 300 open for 10 days and 100 open for 50 days past due give 8,000 / 400 = 20 days.
    const std::int64_t overdue = std::max<std::int64_t>(balance - b[0], 0);
    out.push_back({{"name", known->second[0]},
                   {"phone", known->second[1]},
                   {"village", known->second[2]},
                   {"party_id", party},
                   {"balance", balance},
                   {"overdue", overdue},
                   {"vadesi_gelmemis", b[0]},
                   {"0_30", b[1]},
                   {"31_60", b[2]},
                   {"61_90", b[3]},
                   {"90_ustu", b[4]},
                   {"avg_overdue_days", overdue > 0 ? static_cast<std::int64_t>(std::nearbyint(
                                                          double(weighted) / overdue))
                                                    : 0}});
  }
  // Supplier balances are negative, so the size is compared without the sign to put the largest
  // first on both sides.
  std::stable_sort(out.begin(), out.end(), [](const json& a, const json& b) {
    return std::abs(a["balance"].get<std::int64_t>()) > std::abs(b["balance"].get<std::int64_t>());
  });
  return json(std::move(out));
}

// Joins unpaid installments and open checks in one list by due date. The bounds are compared as
// text, so a start of "0000-00-00" brings in everything overdue.
json due_calendar(db::Session& s, const std::string& from, const std::string& to) {
  std::vector<json> out;
  for (const auto& r :
       s.select("SELECT i.\"due_date\", i.\"no\", COALESCE(p.\"name\", '?'), "
                "COALESCE(p.\"phone\", ''), i.\"amount\" - i.\"paid\" FROM \"installments\" i LEFT "
                "JOIN \"parties\" p ON p.\"id\" = i.\"party_id\" AND p.\"deleted\" = ? WHERE " +
                    org_scope("i") +
                    " AND i.\"paid\" < i.\"amount\" AND i.\"due_date\" >= ? AND i.\"due_date\" <= "
                    "? ORDER BY i.\"due_date\"",
                {false, SHOP_ORG, false, from, to})
           .rows) {
    out.push_back({{"due", r[0].as_text()},
                   {"type", "Taksit " + std::to_string(r[1].as_int())},
                   {"name", r[2].as_text()},
                   {"phone", r[3].as_text()},
                   {"amount", r[4].as_int()}});
  }
  // A check without a known party is listed under its drawer. These rows come in no set order; the
  // sort at the end places them.
  for (const auto& r :
       s.select("SELECT c.\"due_date\", c.\"direction\", c.\"kind\", COALESCE(p.\"name\", "
                "c.\"drawer\"), COALESCE(p.\"phone\", ''), c.\"amount\" FROM \"checks\" c LEFT "
                "JOIN \"parties\" p ON p.\"id\" = c.\"party_id\" AND p.\"deleted\" = ? WHERE " +
                    org_scope("c") +
                    " AND c.\"status\" IN ('portfoy', 'verildi') AND c.\"due_date\" >= ? AND "
                    "c.\"due_date\" <= ?",
                {false, SHOP_ORG, false, from, to})
           .rows) {
    const bool received = r[1].as_text() == "alinan";
    // A received check counts as money in and a given one as money out, so sums over the list are
    // net amounts.
    out.push_back({{"due", r[0].as_text()},
                   {"type", std::string(received ? "Alınan " : "Verilen ") +
                                (r[2].as_text() == "cek" ? "çek" : "senet")},
                   {"name", r[3].as_text()},
                   {"phone", r[4].as_text()},
                   {"amount", received ? r[5].as_int() : -r[5].as_int()}});
  }
  // On the same day installments stay ahead of checks, as the sort is stable and they were added
  // first. Comparing by reference avoids copying the strings at each comparison.
  std::stable_sort(out.begin(), out.end(), [](const json& a, const json& b) {
    return a["due"].get_ref<const std::string&>() < b["due"].get_ref<const std::string&>();
  });
  return json(std::move(out));
}

// The left joins keep movements that have no matching account or category; they are shown with "?"
// or an empty text.
json cash_book(db::Session& s) {
  const auto rows = s.select(
      "SELECT m.\"date\", COALESCE(a.\"name\", '?'), m.\"kind\", COALESCE(e.\"name\", ''), "
      "m.\"description\", m.\"amount\", m.\"user_name\" FROM \"cash_moves\" m LEFT JOIN "
      "\"cash_accounts\" a ON a.\"id\" = m.\"account_id\" LEFT JOIN \"expense_categories\" e ON "
      "e.\"id\" = m.\"category_id\" WHERE " +
          branch_scope("m") + " AND m.\"date\" >= ? AND m.\"date\" <= ? ORDER BY m.\"date\"",
      with(branch_params(), {YEAR_FROM, END}));
  json out = json::array();
  for (const auto& r : rows.rows) {
    const std::int64_t amount = r[5].as_int();
    // The signed amount is split into two columns that are both zero or positive, so at least one
    // of them is 0.
    out.push_back({{"date", r[0].as_text()},
                   {"account", r[1].as_text()},
                   {"kind", r[2].as_text()},
                   {"category", r[3].as_text()},
                   {"description", r[4].as_text()},
                   {"in", amount > 0 ? amount : 0},
                   {"out", amount < 0 ? -amount : 0},
                   {"user", r[6].as_text()}});
  }
  return out;
}

json kdv(db::Session& s) {
  const auto rows =
      s.select("SELECT l.\"kdv_rate\", d.\"doc_type\", SUM(l.\"total\"), SUM(l.\"kdv\")" +
                   sold_lines_from() +
                   " AND d.\"doc_type\" IN ('satis', 'satis_iade', 'alis', 'alis_iade') GROUP BY "
                   "l.\"kdv_rate\", d.\"doc_type\" ORDER BY l.\"kdv_rate\"",
               with(branch_params(), {false, YEAR_FROM, END}));
  // Per rate: sales base, sales kdv, purchase base, purchase kdv. A new rate starts with four
  // zeros, and the map keeps the rates in ascending order.
  std::map<std::int64_t, std::int64_t[4]> rates;
  for (const auto& r : rows.rows) {
    const std::string type = r[1].as_text();
    // Returns reduce their own side. A sale of 120 with 20 kdv and a return of 60 with 10 kdv
    // leave a base of 50 and a kdv of 10.
    const std::int64_t sign = type.ends_with("_iade") ? -1 : 1;
    auto& f = rates[r[0].as_int()];
    // The prefix covers sales and their returns; the other two types the query allows belong to
    // purchases, which start at index 2.
    const int side = type.starts_with("satis") ? 0 : 2;
    f[side] += sign * (r[2].as_int() - r[3].as_int());
    f[side + 1] += sign * r[3].as_int();
  }
  json out = json::array();
  for (const auto& [rate, f] : rates) {
    out.push_back({{"rate", rate},
                   {"rate_label", rate == 0 ? "İstisna (%0)" : "%" + std::to_string(rate)},
                   {"sale_base", f[0]},
                   {"sale_kdv", f[1]},
                   {"buy_base", f[2]},
                   {"buy_kdv", f[3]},
                   {"diff", f[1] - f[3]}});
  }
  return out;
}

// Builds the profit statement from net sales down to the result. Costs and expenses are entered as
// negative amounts, so the rows add up to the last one, leaving out the gross profit subtotal:
// 1,000 - 600 + 50 - 120 = 330.
json profit(db::Session& s) {
  const std::string sign = SIGN;
  const auto sums = s.select("SELECT SUM(" + sign + " * (l.\"total\" - l.\"kdv\")), SUM(" + sign +
                                 " * " + LINE_COST + ")" + sold_lines_from() +
                                 " AND d.\"doc_type\" IN ('satis', 'satis_iade')",
                             with(branch_params(), {false, YEAR_FROM, END}));
  const std::int64_t net = sums.rows[0][0].as_int(), cogs = sums.rows[0][1].as_int();
  // Both maps hold positive sums, since the query drops the sign. Being ordered by name, they also
  // fix the order of the rows below.
  std::map<std::string, std::int64_t> incomes, expenses;
  for (const auto& r : s.select("SELECT COALESCE(e.\"name\", 'Diğer'), m.\"kind\", "
                                "SUM(ABS(m.\"amount\")) FROM \"cash_moves\" m LEFT JOIN "
                                "\"expense_categories\" e ON e.\"id\" = m.\"category_id\" WHERE " +
                                    branch_scope("m") +
                                    " AND m.\"kind\" IN ('gider', 'gelir') AND m.\"date\" >= ? AND "
                                    "m.\"date\" <= ? GROUP BY 1, 2",
                                with(branch_params(), {YEAR_FROM, END}))
                           .rows) {
    (r[1].as_text() == "gelir" ? incomes : expenses)[r[0].as_text()] += r[2].as_int();
  }
  json out = json::array({{{"item", "Net satışlar (KDV hariç)"}, {"amount", net}},
                          {{"item", "Satılan malın maliyeti"}, {"amount", -cogs}},
                          {{"item", "BRÜT KÂR"}, {"amount", net - cogs}}});
  std::int64_t result = net - cogs;
  for (const auto& [name, sum] : incomes) {
    out.push_back({{"item", "Diğer gelir: " + name}, {"amount", sum}});
    result += sum;
  }
  for (const auto& [name, sum] : expenses) {
    out.push_back({{"item", "Gider: " + name}, {"amount", -sum}});
    result -= sum;
  }
  out.push_back({{"item", "NET KÂR / ZARAR"}, {"amount", result}});
  return out;
}

// The key must be present in each row as a number, because reading a missing key from a const
// object is undefined. An empty list gives 0.
std::int64_t sum_of(const json& rows, const char* key) {
  std::int64_t total = 0;
  for (const json& row : rows) total += row[key].get<std::int64_t>();
  return total;
}

}  // namespace

// Runs the report with the given key, or throws invalid_argument for an unknown one. The table is
// built on the first call and kept; its keys view string literals, which live as long as the
// program. Some keys share a function and differ in a flag alone, such as the stock and critical
// stock lists.
json handwritten_report(db::Session& s, std::string_view key) {
  static const std::map<std::string_view, std::function<json(db::Session&)>> reports = {
      {"satis_ozet", [](db::Session& s) { return daily_sales(s, YEAR_FROM, YEAR_TO); }},
      {"urun_satis", [](db::Session& s) { return product_sales(s, YEAR_FROM, YEAR_TO); }},
      {"musteri_satis", sales_by_party},
      {"stok", [](db::Session& s) { return stock(s, false); }},
      {"kritik_stok", [](db::Session& s) { return stock(s, true); }},
      {"skt", [](db::Session& s) { return expiry(s, 180); }},
      {"yavas", [](db::Session& s) { return slow_movers(s, 180); }},
      {"siparis_onerisi", [](db::Session& s) { return reorder(s, 180, 7, 30); }},
      {"abc", [](db::Session& s) { return abc(s, 180); }},
      {"iptal", cancellations},
      {"alacak", [](db::Session& s) { return receivables(s, false); }},
      {"borc", [](db::Session& s) { return receivables(s, true); }},
      {"vade", [](db::Session& s) { return due_calendar(s, "0000-00-00", days_from(TODAY, 30)); }},
      {"kasa", cash_book},
      {"kdv", kdv},
      {"kar_zarar", profit},
  };
  const auto it = reports.find(key);
  if (it == reports.end()) throw std::invalid_argument("no such report");
  return it->second(s);
}

// Gathers the home screen's figures. Counts and sums come from the full report rows, so they agree
// with the reports run over the same ranges.
json handwritten_dashboard(db::Session& s) {
  json out;
  const json month = daily_sales(s, "2026-12-01", TODAY);
  out["month_total"] = sum_of(month, "net");
  out["month_count"] = sum_of(month, "count");
  const json lots = expiry(s, 90);
  // Includes lots already past their date, as expiry has no lower bound; "expired" is therefore a
  // part of this number.
  out["expiring"] = lots.size();
  out["expired"] = std::count_if(lots.begin(), lots.end(),
                                 [](const json& r) { return r["days_left"].get<int>() < 0; });
  out["low_stock"] = stock(s, true).size();
  const json owed = receivables(s, false);
  out["receivable"] = sum_of(owed, "balance");
  out["overdue"] = sum_of(owed, "overdue");
  out["pending_regulatory"] =
      s.scalar("SELECT COUNT(*) FROM \"documents\" d WHERE " + branch_scope("d") +
                   " AND d.\"status\" <> 'iptal' AND (d.\"bku_status\" IN ('bekliyor', "
                   "'iptal_bekliyor') OR d.\"gts_status\" = 'bekliyor')",
               branch_params())
          .as_int();
  // Despite the output's name, this covers everything unpaid up to and including today. Given
  // checks are negative, so the total below is net.
  const json due = due_calendar(s, "0000-00-00", TODAY);
  out["due_today"] = due.size();
  out["due_today_total"] = sum_of(due, "amount");
  // Both ends are included, so going back 13 days spans 14, from 2026-12-18 to 2026-12-31. Days
  // without sales or returns are missing from the list.
  out["chart"] = daily_sales(s, days_from(TODAY, -13), TODAY);
  json accounts = json::array();
  // The deleted test for movements stands in the join, not in WHERE, so an account without
  // movements stays in the list with a balance of 0. That is also why its false comes first in the
  // parameters.
  for (const auto& r : s.select("SELECT a.\"name\", a.\"kind\", COALESCE(SUM(m.\"amount\"), 0) "
                                "FROM \"cash_accounts\" a LEFT JOIN \"cash_moves\" m ON "
                                "m.\"account_id\" = a.\"id\" AND m.\"deleted\" = ? WHERE " +
                                    branch_scope("a") +
                                    " AND a.\"active\" = ? GROUP BY a.\"id\", a.\"name\", "
                                    "a.\"kind\" ORDER BY a.\"name\"",
                                with({false}, {SHOP_ORG, false, SHOP_BRANCH, true}))
                           .rows) {
    accounts.push_back(
        {{"name", r[0].as_text()}, {"kind", r[1].as_text()}, {"balance", r[2].as_int()}});
  }
  out["accounts"] = accounts;
  // Today's day summary: the day's documents and movements, and the drawers' balances.
  const auto day = s.select(
      "SELECT SUM(CASE WHEN d.\"doc_type\" = 'satis' THEN 1 ELSE 0 END), SUM(CASE WHEN "
      "d.\"doc_type\" = 'satis' THEN d.\"total\" ELSE 0 END), SUM(CASE WHEN d.\"doc_type\" = "
      "'satis' THEN d.\"kdv\" ELSE 0 END), SUM(CASE WHEN d.\"doc_type\" = 'satis' THEN "
      "d.\"credit\" ELSE 0 END), SUM(CASE WHEN d.\"doc_type\" = 'satis_iade' THEN d.\"total\" "
      "ELSE 0 END) FROM \"documents\" d WHERE " +
          branch_scope("d") +
          " AND d.\"doc_type\" IN ('satis', 'satis_iade') AND d.\"status\" <> 'iptal' AND "
          "d.\"date\" >= ? AND d.\"date\" < ?",
      with(branch_params(), {TODAY, END}));
  json today = {{"date", TODAY}};
  // The names must stay in the order of the five columns selected above, as the loop pairs them by
  // position.
  const char* keys[] = {"sales_count", "sales_total", "sales_kdv", "credit_total", "returns_total"};
  for (int k = 0; k < 5; ++k) {
    // Without GROUP BY the query returns one row even on a day without documents, and its sums are
    // then NULL.
    today[keys[k]] = day.rows[0][k].is_null() ? 0 : day.rows[0][k].as_int();
  }
  json by_method = json::object(), by_account = json::array();
  std::int64_t collections = 0, expenses = 0;
  // Grouped by method and kind as well as account, so one account can appear several times in
  // by_account, while by_method is added up across the groups.
  for (const auto& r :
       s.select("SELECT m.\"method\", m.\"kind\", m.\"account_id\", "
                "COALESCE(a.\"name\", '?'), COALESCE(a.\"kind\", ''), "
                "SUM(m.\"amount\") FROM \"cash_moves\" m LEFT JOIN "
                "\"cash_accounts\" a ON a.\"id\" = m.\"account_id\" WHERE " +
                    branch_scope("m") +
                    " AND m.\"date\" >= ? AND m.\"date\" < ? GROUP BY 1, 2, 3, 4, 5",
                with(branch_params(), {TODAY, END}))
           .rows) {
    const std::int64_t amount = r[5].as_int();
    // The first group of a method finds no entry yet and starts from 0.
    by_method[r[0].as_text()] = by_method.value(r[0].as_text(), std::int64_t{0}) + amount;
    by_account.push_back({{"id", r[2].as_text()},
                          {"name", r[3].as_text()},
                          {"kind", r[4].as_text()},
                          {"amount", amount}});
    if (r[1].as_text() == "tahsilat") collections += amount;
    // Expenses are stored as negative amounts; subtracting them gives a positive total.
    if (r[1].as_text() == "gider") expenses -= amount;
  }
  today["by_method"] = by_method;
  today["by_account"] = by_account;
  today["collections"] = collections;
  today["expenses"] = expenses;
  // The balance of the cash drawers over all movements up to today, not just the day's own. The
  // scope is applied to the account, so the movement's deleted flag needs a test of its own, with
  // its value after the three of the scope.
  today["cash_expected"] =
      s.scalar(
           "SELECT COALESCE(SUM(m.\"amount\"), 0) FROM \"cash_moves\" m JOIN "
           "\"cash_accounts\" a ON a.\"id\" = m.\"account_id\" WHERE " +
               branch_scope("a") +
               " AND a.\"kind\" = 'kasa' AND m.\"deleted\" = ? AND m.\"date\" <= ?",
           with(branch_params(), {false, END}))
          .as_int();
  out["today"] = today;
  return out;
}

}  // namespace market::bench
