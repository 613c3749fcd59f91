#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The returns of document `source_id` that still stand: `satis_iade` and `alis_iade`
// documents of the organisation (any branch) whose `ref_doc_id` is the source, not cancelled
// and not deleted, oldest first.
std::vector<db::RowPtr> standing_returns(Ctx& ctx, const std::string& source_id);

// What standing returns already took back of one source line, summed over their lines.
struct TakenBack {
  std::int64_t qty = 0;
  std::int64_t total = 0;     // refunded, after the document-discount share
  std::int64_t discount = 0;  // document-discount share kept back
  std::int64_t kdv = 0;
  std::set<std::string> serials;
  std::set<std::string> codes;
};

// Source line id → what `returns` took back of it (lines that name no source line count
// for none).
std::map<std::string, TakenBack> taken_back_per_line(Ctx& ctx,
                                                     const std::vector<db::RowPtr>& returns);

}  // namespace market::services
