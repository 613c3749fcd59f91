/*
 * Loads the live rows that belong to given documents and puts document lines in order, for the
 * other code that handles returns and cancellations.
 */
#include "market/services/returns/doc_rows.hpp"

#include <algorithm>
#include <tuple>

namespace market::services {

std::vector<db::RowPtr> rows_where(Ctx& ctx, const db::Table& table, std::string_view column,
                                   const std::vector<std::string>& values) {
  // Without values there is nothing to match, so no query is run.
  if (values.empty()) return {};
  std::vector<db::Value> keys(values.begin(), values.end());
  std::vector<db::RowPtr> rows =
      ctx.db.query(table).where_in(column, keys).where("deleted", false).all();
  std::erase_if(rows, [&ctx](const db::RowPtr& row) { return row->text("org_id") != ctx.org_id; });
  return rows;
}

std::vector<db::RowPtr> rows_of_doc(Ctx& ctx, const db::Table& table, const std::string& doc_id) {
  return rows_where(ctx, table, "doc_id", {doc_id});
}

void sort_lines(std::vector<db::RowPtr>& lines) {
  // Lines equal in both keys keep their incoming order. The tuples may refer to temporaries
  // because they live only within this one comparison.
  std::stable_sort(lines.begin(), lines.end(), [](const db::RowPtr& a, const db::RowPtr& b) {
    return std::forward_as_tuple(a->integer("sort"), a->text("created_at")) <
           std::forward_as_tuple(b->integer("sort"), b->text("created_at"));
  });
}

}  // namespace market::services
