#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "market/db/value.hpp"

namespace market::db {

class Session;

enum class Cmp { eq, ne, lt, le, gt, ge };
enum class Order { asc, desc };

// A SELECT of one table's rows, built from its declaration: conditions are joined with
// AND, column names are checked against the declaration (an undeclared one throws
// std::invalid_argument), and every value is bound. Values are coerced to the column's type
// first, so a value the column could not hold throws core::BizError. Text comparisons are in
// byte order on both databases. Nulls sort first in ascending order and last in descending
// order on both.
//
// A Query borrows its session and must not outlive it. Running it never flushes.
class Query {
 public:
  Query(Session& session, const Table& table);

  // `column` = value; a null value matches rows where the column is null.
  Query& where(std::string_view column, Value value);
  // `column` op value; with a null value only eq (IS NULL) and ne (IS NOT NULL) are allowed
  // (std::invalid_argument otherwise).
  Query& where(std::string_view column, Cmp op, Value value);
  // `column` = value, or `column` is null: a branch's rows together with the shared ones.
  Query& where_or_null(std::string_view column, Value value);
  // `column` is one of `values`; an empty list matches no row.
  Query& where_in(std::string_view column, const std::vector<Value>& values);
  // Any of `columns` contains `text`, ignoring the case of ASCII letters. "%", "_" and "\"
  // in `text` match themselves.
  Query& where_contains(std::initializer_list<std::string_view> columns, std::string_view text);
  // The same with a column list chosen at run time; an empty list adds no condition.
  Query& where_contains(const std::vector<std::string_view>& columns, std::string_view text);
  Query& order_by(std::string_view column, Order order = Order::asc);
  Query& limit(std::int64_t n);
  Query& offset(std::int64_t n);

  std::vector<RowPtr> all();
  // The first row in the query's order, or nullptr.
  RowPtr first();
  // How many rows meet the conditions; order, limit and offset do not count.
  std::int64_t count();

  // " WHERE ..." (empty without conditions) and its bound values, for a caller that
  // aggregates over the same rows with its own SELECT.
  const std::string& where_sql() const { return where_; }
  const Params& params() const { return params_; }

 private:
  void add_condition(std::string condition);
  std::string tail() const;

  Session* session_;
  const Table* table_;
  std::string where_;
  Params params_;
  std::string order_;
  std::int64_t limit_ = -1;
  std::int64_t offset_ = 0;
};

}  // namespace market::db
