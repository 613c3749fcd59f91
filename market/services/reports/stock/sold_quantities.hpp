#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "market/services/common/context.hpp"

// How fast products sell, from the stock movements of the whole organisation: sales are
// negative movements, their returns positive; movements of cancelled documents are deleted
// and left out.
namespace market::services {

// Product id → net quantity sold (thousandths) by movements dated on or after `start`
// (YYYY-MM-DD): minus the sum of the "satis" and "satis_iade" movements. Products without
// such movements are absent.
std::map<std::string, std::int64_t> sold_since(Ctx& ctx, const std::string& start);

// Product id → the date-time of its latest "satis" movement, whenever it was, for the
// products of `product_ids` that were ever sold. Reads only those products' movements.
std::map<std::string, std::string> last_sales(Ctx& ctx, const std::set<std::string>& product_ids);

}  // namespace market::services
