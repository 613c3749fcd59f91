#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The rows of `table` of the context's organisation (any branch, not deleted) whose `column`
// is one of `values`, in no particular order. The query names only `column` and `deleted`, so
// that it reads through `column`'s index: SQLite keeps no statistics, and a condition on the
// organisation as well leads it to walk the organisation's whole table instead. Rows of other
// organisations are dropped afterwards. `column` must be indexed.
std::vector<db::RowPtr> rows_where(Ctx& ctx, const db::Table& table, std::string_view column,
                                   const std::vector<std::string>& values);

// `rows_where` on `doc_id` for one document.
std::vector<db::RowPtr> rows_of_doc(Ctx& ctx, const db::Table& table, const std::string& doc_id);

// Document lines in their order on the document: by `sort`, then by `created_at`.
void sort_lines(std::vector<db::RowPtr>& lines);

}  // namespace market::services
