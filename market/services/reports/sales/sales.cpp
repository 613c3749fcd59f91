/*
 * Builds four sales reports from two sources. The daily and customer reports fold whole documents
 * from selected_documents, while the product report and the ABC classes reuse the rows of
 * product_sales, already sorted by turnover. Each function resolves its period, gathers sums,
 * shapes them into JSON rows and returns a ReportResult whose column keys match the row keys. The
 * two built on product_sales receive costs in their rows and pass through hide_costs before
 * returning.
 */
#include "market/services/reports/sales/sales.hpp"

#include <algorithm>
#include <map>

#include "market/core/time/local_time.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/reports/common/report_costs.hpp"
#include "market/services/reports/common/report_numbers.hpp"
#include "market/services/reports/common/report_rows.hpp"
#include "market/services/reports/sales/document_reads.hpp"
#include "market/services/reports/sales/product_sales.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// `returns` is gathered as a positive amount and is subtracted only when the row's net is formed.
struct DaySums {
  std::int64_t count = 0, total = 0, kdv = 0, credit = 0, returns = 0;
};

struct CustomerSums {
  std::string party_id, name;  // the name on the party's first document
  std::int64_t count = 0, total = 0, credit = 0;
};

}  // namespace

ReportResult daily_sales(Ctx& ctx, const ReportParams& params) {
  const DateRange range = report_range(params);
  std::map<std::string, DaySums> days;
  for (const SelectedDoc& doc : selected_documents(ctx, range, {"satis", "satis_iade"})) {
    // The first ten characters of the date are the key, so documents that differ only after them
    // share a row. Days without documents get no row.
    DaySums& day = days[doc.date.substr(0, 10)];
    // A return touches `returns` alone. A day with sales of 500 and returns of 80 shows total 500
    // and net 420, while count, kdv and credit remain those of the sales.
    if (doc.doc_type == "satis") {
      ++day.count;
      day.total += doc.total;
      day.kdv += doc.kdv;
      day.credit += doc.credit;
    } else {
      day.returns += doc.total;
    }
  }
  ReportResult result{"Günlük satış özeti " + range.text(),
                      {{"day", "Gün", "date"},
                       {"count", "Fiş", "number"},
                       {"total", "Satış", "money"},
                       {"returns", "İade", "money"},
                       {"net", "Net", "money"},
                       {"kdv", "KDV", "money"},
                       {"credit", "Veresiye", "money"}}};
  std::vector<json> rows;
  for (const auto& [day, sums] : days) {
    rows.push_back({{"day", day},
                    {"count", sums.count},
                    {"total", sums.total},
                    {"kdv", sums.kdv},
                    {"credit", sums.credit},
                    {"returns", sums.returns},
                    {"net", sums.total - sums.returns}});
  }
  append_rows(result, std::move(rows), {"count", "total", "kdv", "credit", "returns", "net"});
  return result;
}

ReportResult sales_by_product(Ctx& ctx, const ReportParams& params) {
  const DateRange range = report_range(params);
  // Not const, because its rows are moved into the result below; the scalar totals are still
  // readable afterwards.
  ProductSales sales = product_sales(ctx, range);
  ReportResult result{"Ürün bazında satış ve kâr " + range.text(),
                      {{"name", "Ürün", "text"},
                       {"qty", "Miktar", "qty"},
                       {"unit", "Birim", "text"},
                       {"total", "Satış (KDV dahil)", "money"},
                       {"kdv", "KDV", "money"},
                       {"cost", "Maliyet", "money"},
                       {"profit", "Brüt kâr", "money"},
                       {"margin", "Kâr %", "number"}},
                      std::move(sales.rows),
                      {{"total", sales.total},
                       {"kdv", sales.kdv},
                       {"net", sales.net},
                       {"cost", sales.cost},
                       {"profit", sales.profit}}};
  // product_sales fills in costs whatever the context may see, so this must stay ahead of the
  // return.
  hide_costs(ctx, result, {"cost", "profit", "margin"});
  return result;
}

ReportResult sales_by_customer(Ctx& ctx, const ReportParams& params) {
  const DateRange range = report_range(params);
  std::vector<CustomerSums> customers;
  std::map<std::string, std::size_t> index;
  for (const SelectedDoc& doc : selected_documents(ctx, range, {"satis"})) {
    // Sales without a party are left out, so the customers' totals can add up to less than the
    // daily report shows for the same range.
    if (doc.party_id.empty()) continue;
    // The map holds positions in `customers`, which keeps first-seen order until the sort; after
    // the sort these positions are stale.
    const auto [at, fresh] = index.emplace(doc.party_id, customers.size());
    if (fresh) customers.push_back({doc.party_id, doc.party_name});
    CustomerSums& customer = customers[at->second];
    ++customer.count;
    customer.total += doc.total;
    customer.credit += doc.credit;
  }
  std::stable_sort(customers.begin(), customers.end(),
                   [](const CustomerSums& a, const CustomerSums& b) { return a.total > b.total; });
  // The balances are read without the range: they are current figures beside the sums of a period.
  // A party with no entry shows 0.
  const std::map<std::string, std::int64_t> owed = balances(ctx);
  std::vector<json> rows;
  for (const CustomerSums& customer : customers) {
    const auto balance = owed.find(customer.party_id);
    rows.push_back({{"party_id", customer.party_id},
                    {"name", customer.name},
                    {"count", customer.count},
                    {"total", customer.total},
                    {"credit", customer.credit},
                    {"balance", balance == owed.end() ? 0 : balance->second}});
  }
  ReportResult result{"Müşteri bazında satış " + range.text(),
                      {{"name", "Müşteri", "text"},
                       {"count", "Fiş", "number"},
                       {"total", "Satış", "money"},
                       {"credit", "Veresiye", "money"},
                       {"balance", "Güncel bakiye", "money"}}};
  append_rows(result, std::move(rows), {"total"});
  return result;
}

ReportResult abc_classes(Ctx& ctx, const ReportParams& params) {
  const std::int64_t days = report_days(params.days, 180);
  const std::string today = core::today();
  const ProductSales sales = product_sales(ctx, {days_after(today, -days), today});
  // Products whose returns outweigh their sales count as zero here and are skipped below, so the
  // shares are taken of the listed rows' turnover alone.
  std::int64_t tot = 0;
  for (const json& row : sales.rows)
    tot += std::max<std::int64_t>(row["total"].get<std::int64_t>(), 0);
  // Without positive turnover the loop below skips all rows; the 1 just keeps the divisor from
  // being zero.
  if (tot == 0) tot = 1;
  ReportResult result{"ABC analizi (son " + std::to_string(days) + " gün ciro payı)",
                      {{"cls", "Sınıf", "text"},
                       {"name", "Ürün", "text"},
                       {"qty", "Satılan", "qty"},
                       {"total", "Ciro", "money"},
                       {"share", "Pay %", "number"},
                       {"cum", "Kümülatif %", "number"},
                       {"profit", "Brüt kâr", "money"}}};
  std::int64_t cum = 0;
  std::vector<json> rows;
  // The classes rely on the rows arriving by descending total. Each row is copied, since `sales`
  // is const and the copy gains fields.
  for (json row : sales.rows) {
    const std::int64_t amount = row["total"];
    if (amount <= 0) continue;
    row["share"] = percent_of(amount, tot);
    // The class depends on the cumulative share before this product, so the one that crosses 80%
    // is still an A. Totals of 700, 200 and 100 start at 0%, 70% and 90% and become A, A and B.
    // The 128-bit products keep the multiplications from overflowing.
    const __int128 before = static_cast<__int128>(cum) * 100;
    row["cls"] = before < static_cast<__int128>(tot) * 80   ? "A"
                 : before < static_cast<__int128>(tot) * 95 ? "B"
                                                            : "C";
    cum += amount;
    row["cum"] = percent_of(cum, tot);
    rows.push_back(std::move(row));
  }
  append_rows(result, std::move(rows), {"total", "profit"});
  // The rows copied from product_sales still hold cost and margin, which are not columns here, so
  // they are named as well.
  hide_costs(ctx, result, {"cost", "profit", "margin"});
  return result;
}

}  // namespace market::services
