#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"
#include "market/services/reports/common/report_dates.hpp"

// Sales and returns of the range summed per product, the document discounts spread over the
// lines: the product report, the ABC classes and the profit and loss all stand on it.
namespace market::services {

struct ProductSales {
  // One object per product (or per line name for lines without a product), by `total`
  // descending: `name`, `qty`, `unit`, `total`, `kdv`, `net`, `cost`, `profit`, `margin`.
  nlohmann::json rows = nlohmann::json::array();
  std::int64_t total = 0, kdv = 0, net = 0, cost = 0, profit = 0;
};

// Sales count positively and returns negatively; a line's cost is round(unit cost × qty ÷
// 1000). Costs are included whatever the context may see: callers hide them.
ProductSales product_sales(Ctx& ctx, const DateRange& range);

}  // namespace market::services
