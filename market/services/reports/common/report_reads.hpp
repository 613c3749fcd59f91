#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "market/db/query.hpp"
#include "market/services/common/context.hpp"

// The reads every report shares: chosen columns of the rows a context query selects, and
// master data looked up by id. Each is one statement (or one per 500 ids), never one per row.
namespace market::services {

// The columns' names quoted and joined by ", ", each after `prefix` (such as "d.").
std::string column_list(const std::vector<std::string_view>& columns, std::string_view prefix = "");

// A selected value as text ("" for null) and as an integer (0 for null).
const std::string& text_of(const db::Value& value);
std::int64_t int_of(const db::Value& value);

// SELECT {columns} FROM {table}{conditions of query}{tail}: the rows `query` selects, only the
// named columns, in their order. `tail` adds order or grouping ("" for none).
db::ResultSet select_columns(Ctx& ctx, const db::Table& table, const db::Query& query,
                             const std::vector<std::string_view>& columns,
                             std::string_view tail = "");

// Calls `read` with the ids of `ids` as bound values, at most 500 at a time, so that no
// statement exceeds either database's limit of bound values.
void for_chunks_of(const std::set<std::string>& ids,
                   const std::function<void(const std::vector<db::Value>&)>& read);

// id → values of `columns` (the id not among them) of the organisation's live rows of
// `table` whose id is in `ids`; ids of missing or deleted rows are absent.
std::map<std::string, std::vector<db::Value>, std::less<>> rows_by_id(
    Ctx& ctx, const db::Table& table, const std::set<std::string>& ids,
    const std::vector<std::string_view>& columns);

// id → `name` of every live row of the organisation's `table` (categories, expense
// categories), or of the branch scope's when `branch` (cash accounts).
std::map<std::string, std::string, std::less<>> names_of(Ctx& ctx, const db::Table& table,
                                                         bool branch = false);

}  // namespace market::services
