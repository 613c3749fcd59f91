/*
 * Builds the profit and loss statement as a list of labelled amounts. Net sales less cost of
 * goods, both from product_sales, give the gross profit; the cash moves from income_and_expenses
 * then raise or lower it to the net result. The order of the steps matters, since one running
 * `net` is reported twice, as gross and as final figure.
 */
#include <cstdlib>
#include <map>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/master/costs.hpp"
#include "market/services/reports/common/report_reads.hpp"
#include "market/services/reports/ledger_reports.hpp"
#include "market/services/reports/sales/product_sales.hpp"

namespace market::services {
namespace {

using nlohmann::json;

struct OtherMoney {
  std::map<std::string, std::int64_t> income, expense;  // category name → sum
};

OtherMoney income_and_expenses(Ctx& ctx, const DateRange& range) {
  const auto categories = names_of(ctx, db::models::expense_categories());
  const auto& moves = db::models::cash_moves();
  db::Query query = ctx.q(moves);
  query.where_in("kind", {"gider", "gelir"})
      .where("date", db::Cmp::ge, range.from)
      .where("date", db::Cmp::le, range.end());
  OtherMoney out;
  for (const auto& row :
       select_columns(ctx, moves, query, {"kind", "category_id", "amount"}).rows) {
    // Moves whose category is not found are pooled under "Diğer".
    const auto category = categories.find(text_of(row[1]));
    const std::string name = category == categories.end() ? "Diğer" : category->second;
    auto& sums = text_of(row[0]) == "gelir" ? out.income : out.expense;
    // The kind alone decides the direction, so the stored sign of the amount is dropped.
    sums[name] += std::llabs(int_of(row[2]));
  }
  return out;
}

}  // namespace

ReportResult profit_and_loss(Ctx& ctx, const ReportParams& params) {
  const DateRange range = report_range(params);
  const ProductSales sales = product_sales(ctx, range);
  const OtherMoney other = income_and_expenses(ctx, range);
  // Without cost visibility every figure that the cost enters is withheld.
  const bool costs = sees_cost(ctx);
  // A withheld amount becomes null rather than 0, so it cannot be read as a real zero.
  const auto costed = [costs](std::int64_t amount) { return costs ? json(amount) : json(); };
  ReportResult result{"Kâr / zarar " + range.text(),
                      {{"item", "Kalem", "text"}, {"amount", "Tutar", "money"}}};
  const auto item = [&result](std::string name, json amount) {
    result.rows.push_back({{"item", std::move(name)}, {"amount", std::move(amount)}});
  };
  // With net sales 1000, cost 600, other income 50 and expenses 120, this starts at 400 and ends
  // at 330.
  std::int64_t net = sales.net - sales.cost;
  item("Net satışlar (KDV hariç)", sales.net);
  item("Satılan malın maliyeti", costed(-sales.cost));
  item("BRÜT KÂR", costed(net));
  for (const auto& [name, sum] : other.income) {
    item("Diğer gelir: " + name, sum);
    net += sum;
  }
  for (const auto& [name, sum] : other.expense) {
    item("Gider: " + name, -sum);
    net -= sum;
  }
  item("NET KÂR / ZARAR", costed(net));
  return result;
}

}  // namespace market::services
