#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The full record of document `doc_id` of the organisation, as the committed database holds
// it: every column, plus `lines` (ordered by `sort`), `payments` (its cash movements, a
// negative change movement included, in the order they were written), `installments`
// (ordered by `no`) and, for a document with a party, `party_balance` (the party's balance
// now). Lines, payments and instalments are read across branches; deleted rows are left out.
// A line's `cost` is null unless the context holds `price.view_cost`. A missing, foreign or
// deleted document throws core::BizError "Belge bulunamadı" (404).
nlohmann::json doc_full(Ctx& ctx, std::string_view doc_id);

// The same record built from rows in hand, for an operation that has just written the
// document and all its rows (in those orders) and committed them: only `party_balance` is
// read from the database.
nlohmann::json doc_record(Ctx& ctx, const db::Row& doc, const std::vector<db::RowPtr>& lines,
                          const std::vector<db::RowPtr>& payments,
                          const std::vector<db::RowPtr>& installments);

}  // namespace market::services
