#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/context.hpp"

namespace market::services {

// The full record of document `doc_id` of the organisation, as the committed database holds
// it: every column, plus `lines` (ordered by `sort`), `payments` (its cash movements, a
// negative change movement included, in the order they were written), `installments`
// (ordered by `no`) and, for a document with a party, `party_balance` (the party's balance
// now). Lines, payments and instalments are read across branches; deleted rows are left out.
// A line's `cost` is null unless the context holds `price.view_cost`. A missing, foreign or
// deleted document throws core::BizError "Belge bulunamadı" (404).
nlohmann::json doc_full(Ctx& ctx, std::string_view doc_id);

}  // namespace market::services
