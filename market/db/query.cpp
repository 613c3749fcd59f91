/*
 * Builds a SELECT on one table step by step and runs it through the session. The condition methods
 * append SQL to `where_` and values to `params_` in the same order, which matters because
 * placeholders are matched by position. Column names are resolved through the table and quoted,
 * and values are bound, so caller text does not become SQL. `all`, `first` and `count` then
 * combine the pieces without using them up.
 */
#include "market/db/query.hpp"

#include <stdexcept>

#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace market::db {
namespace {

const char* operator_text(Cmp op) {
  switch (op) {
    case Cmp::eq:
      return "=";
    case Cmp::ne:
      return "<>";
    case Cmp::lt:
      return "<";
    case Cmp::le:
      return "<=";
    case Cmp::gt:
      return ">";
    case Cmp::ge:
      return ">=";
  }
  return "=";
}

// Wildcards in the text are escaped to match literally: "50%" becomes "%50\%%". Empty text gives
// "%%", which matches any non-null value.
std::string like_pattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace

// Both are kept as pointers, so the session and table must outlive the query.
Query::Query(Session& session, const Table& table) : session_(&session), table_(&table) {}

// Conditions are joined by AND, which binds tighter than OR, so one containing OR must bring its
// own parentheses.
void Query::add_condition(std::string condition) {
  where_ += where_.empty() ? " WHERE " : " AND ";
  where_ += condition;
}

Query& Query::where(std::string_view column, Value value) {
  return where(column, Cmp::eq, std::move(value));
}

// Null becomes IS NULL or IS NOT NULL, since "= NULL" is true for no row. With a non-null value,
// `ne` also drops rows where the column is null.
Query& Query::where(std::string_view column, Cmp op, Value value) {
  const Column& c = table_->columns()[table_->index_of(column)];
  const std::string name = quote_ident(c.name);
  if (value.is_null()) {
    if (op != Cmp::eq && op != Cmp::ne) {
      throw std::invalid_argument("null compared with an order operator");
    }
    add_condition(name + (op == Cmp::eq ? " IS NULL" : " IS NOT NULL"));
    return *this;
  }
  params_.push_back(c.accept(table_->name(), std::move(value)));
  add_condition(name + " " + operator_text(op) + " ?");
  return *this;
}

Query& Query::where_or_null(std::string_view column, Value value) {
  const Column& c = table_->columns()[table_->index_of(column)];
  const std::string name = quote_ident(c.name);
  params_.push_back(c.accept(table_->name(), std::move(value)));
  add_condition("(" + name + " = ? OR " + name + " IS NULL)");
  return *this;
}

Query& Query::where_in(std::string_view column, const std::vector<Value>& values) {
  const Column& c = table_->columns()[table_->index_of(column)];
  if (values.empty()) {
    // An empty list should match nothing, and "IN ()" is not valid SQL in PostgreSQL.
    add_condition("1 = 0");
    return *this;
  }
  std::string list;
  for (const Value& v : values) {
    list += list.empty() ? "?" : ",?";
    params_.push_back(c.accept(table_->name(), v));
  }
  add_condition(quote_ident(c.name) + " IN (" + list + ")");
  return *this;
}

Query& Query::where_contains(std::initializer_list<std::string_view> columns,
                             std::string_view text) {
  return where_contains(std::vector<std::string_view>(columns), text);
}

// One hit in any listed column is enough. The pattern is bound once per column, and an empty
// column list adds no condition.
Query& Query::where_contains(const std::vector<std::string_view>& columns, std::string_view text) {
  const std::string pattern = like_pattern(text);
  const std::string like(session_->dialect().like_nocase());
  std::string any;
  for (std::string_view column : columns) {
    const Column& c = table_->columns()[table_->index_of(column)];
    if (!any.empty()) any += " OR ";
    any += quote_ident(c.name) + " " + like + " ? ESCAPE '\\'";
    params_.push_back(pattern);
  }
  if (!any.empty()) add_condition("(" + any + ")");
  return *this;
}

Query& Query::order_by(std::string_view column, Order order) {
  const Column& c = table_->columns()[table_->index_of(column)];
  order_ += order_.empty() ? " ORDER BY " : ", ";
  // Null placement is spelled out because engines differ: PostgreSQL by default puts nulls last
  // when ascending.
  order_ += quote_ident(c.name) + (order == Order::asc ? " ASC NULLS FIRST" : " DESC NULLS LAST");
  return *this;
}

Query& Query::limit(std::int64_t n) {
  limit_ = n;
  return *this;
}

Query& Query::offset(std::int64_t n) {
  offset_ = n;
  return *this;
}

// A negative limit means none, while 0 is a real limit that returns no rows.
std::string Query::tail() const {
  std::string out = where_ + order_;
  if (limit_ >= 0) out += " LIMIT " + number_text(limit_);
  if (offset_ > 0) {
    // SQLite takes OFFSET only after a LIMIT.
    if (limit_ < 0) out += " LIMIT " + number_text(INT64_MAX);
    out += " OFFSET " + number_text(offset_);
  }
  return out;
}

std::vector<RowPtr> Query::all() {
  return session_->load(*table_, select_sql(*table_) + tail(), params_);
}

// The limit is replaced for this one load and then put back, so a later `all` on the same query
// uses the caller's limit.
RowPtr Query::first() {
  const std::int64_t saved = limit_;
  limit_ = 1;
  std::vector<RowPtr> rows = all();
  limit_ = saved;
  return rows.empty() ? nullptr : rows.front();
}

// Uses the conditions alone, so with 95 matches and a limit of 20 it returns 95, as paging needs.
std::int64_t Query::count() {
  const Value n =
      session_->scalar("SELECT count(*) FROM " + quote_ident(table_->name()) + where_, params_);
  return n.as_int();
}

}  // namespace market::db
