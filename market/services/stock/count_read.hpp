#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/movement_sums.hpp"

// Reading stock counts: the branch's list and one count with what the warehouse holds.
namespace market::services {

// One (product, lot) of a count: the saved lines naming it added up, so that a product
// scanned several times is compared with its stock once.
struct CountRow {
  std::string product_id;
  std::string lot;           // empty: the product as a whole
  std::int64_t counted = 0;  // thousandths
  std::int64_t expected = 0;
  std::vector<Lot> lots;  // the records of `lot` (every lot when `lot` is empty), FEFO
};

// The count's rows in the order their (product, lot) was first saved, with the warehouse's
// current stock: `expected` is the product's stock in the count's warehouse, or for a lot the
// sum of that lot's records over all its expiry dates. Reads only.
std::vector<CountRow> count_rows(Ctx& ctx, const db::Row& count);

// The count `cid` of a warehouse the context may use (`branch_warehouse`): its columns plus
// `rows`, one per CountRow: `product_id`, `lot`, `counted`, `name` and `unit` of the product
// ("?" and "" when it is missing), `expected` and `diff` = counted − expected. An unknown id
// throws core::BizError "Sayım bulunamadı" (404). Reads only.
nlohmann::json count_detail(Ctx& ctx, const std::string& cid);
// The same reply for a count row already read.
nlohmann::json count_detail_of(Ctx& ctx, const db::Row& count);

// The branch's 100 most recent counts by start time, newest first, every column plus
// `line_count` (saved lines). Reads only.
nlohmann::json list_counts(Ctx& ctx);

}  // namespace market::services
