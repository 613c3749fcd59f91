/*
 * Folds sale and return lines into one Group per product, orders the groups by turnover and turns
 * them into JSON rows. The grand totals are summed in the same pass as the rows, so the two agree.
 * Name and unit come from the first line met for a product.
 */
#include "market/services/reports/sales/product_sales.hpp"

#include <algorithm>
#include <map>

#include "market/services/reports/common/report_numbers.hpp"
#include "market/services/reports/sales/document_reads.hpp"

namespace market::services {
namespace {

struct Group {
  std::string name, unit;
  std::int64_t qty = 0, total = 0, kdv = 0, cost = 0;
};

}  // namespace

ProductSales product_sales(Ctx& ctx, const DateRange& range) {
  std::vector<Group> groups;
  std::map<std::string, std::size_t> index;
  for (const SoldLine& line : document_lines(ctx, range, {"satis", "satis_iade"})) {
    // The prefixes keep ids and names apart: a line without a product named "42" does not join
    // product id "42".
    const std::string key = line.product_id.empty() ? "n:" + line.name : "p:" + line.product_id;
    // emplace stores the position the new group is about to take, so the push_back must follow
    // before another lookup.
    const auto [at, fresh] = index.emplace(key, groups.size());
    if (fresh) groups.push_back({line.name, line.unit});
    Group& group = groups[at->second];
    const std::int64_t sign = line.doc_type == "satis_iade" ? -1 : 1;
    group.qty += sign * line.qty;
    group.total += sign * line.total;
    group.kdv += sign * line.kdv;
    group.cost += sign * value_at(line.cost, line.qty);
  }
  // Sorting moves the groups, so the positions in `index` no longer hold after this.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.total > b.total; });
  ProductSales out;
  for (const Group& g : groups) {
    const std::int64_t profit = g.total - g.cost;
    out.rows.push_back({{"name", g.name},
                        {"qty", g.qty},
                        {"unit", g.unit},
                        {"total", g.total},
                        {"kdv", g.kdv},
                        {"net", g.total - g.kdv},
                        {"cost", g.cost},
                        {"profit", profit},
                        {"margin", percent_of(profit, g.total)}});
    out.total += g.total;
    out.kdv += g.kdv;
    out.net += g.total - g.kdv;
    out.cost += g.cost;
    out.profit += profit;
  }
  return out;
}

}  // namespace market::services
