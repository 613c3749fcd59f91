/*
 * Turns table, column and index declarations into statement text by joining strings; nothing here
 * talks to a database. Identifiers pass through quote_ident, and the placeholders come out in the
 * order in which the caller must bind its values. What differs between databases, a column's type
 * and a literal's form, is asked of the Dialect, so only the functions that create tables or add
 * columns take one.
 */
#include "market/db/sql.hpp"

#include <charconv>

namespace market::db {
namespace {

// Doubling is the only escape: with a single quote, it's becomes 'it''s'. The reserve fits text
// without inner quotes; other text may grow the string.
std::string quoted(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  out += quote;
  return out;
}

std::string placeholders(std::size_t count) {
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ",?";
  return out;
}

}  // namespace

std::string quote_ident(std::string_view name) {
  return quoted(name, '"');
}

std::string quote_text(std::string_view text) {
  return quoted(text, '\'');
}

std::string number_text(std::int64_t n) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room. to_chars writes no terminating zero; the returned end pointer gives the length.
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

std::string number_text(double d) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
}

std::string select_sql(const Table& table) {
  return "SELECT " + table.quoted_columns() + " FROM " + quote_ident(table.name());
}

std::string insert_sql(const Table& table, std::size_t rows) {
  const std::string values = placeholders(table.columns().size());
  std::string out =
      "INSERT INTO " + quote_ident(table.name()) + " (" + table.quoted_columns() + ") VALUES ";
  // Each row adds its placeholders, two parentheses and a comma: 3 columns and 2 rows reserve 16
  // characters for (?,?,?),(?,?,?), which uses 15.
  out.reserve(out.size() + rows * (values.size() + 3));
  for (std::size_t i = 0; i < rows; ++i) {
    out += i == 0 ? "(" : ",(";
    out += values;
    out += ')';
  }
  return out;
}

std::string update_sql(const Table& table, const std::vector<std::size_t>& positions) {
  std::string out = "UPDATE " + quote_ident(table.name()) + " SET ";
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) out += ',';
    out += quote_ident(table.columns()[positions[i]].name) + "=?";
  }
  return out + " WHERE " + quote_ident(table.primary_key().name) + "=?";
}

std::string upsert_sql(const Table& table) {
  std::string out = insert_sql(table) + " ON CONFLICT (" + quote_ident(table.primary_key().name) +
                    ") DO UPDATE SET ";
  bool first = true;
  for (std::size_t i = 0; i < table.columns().size(); ++i) {
    if (i == table.primary_key_index()) continue;
    const std::string name = quote_ident(table.columns()[i].name);
    // The name excluded stands for the row the insert proposed, so this part adds no placeholders
    // and the caller binds the same values as for insert_sql.
    out += (first ? "" : ",") + name + "=excluded." + name;
    first = false;
  }
  return out;
}

std::string create_table_sql(const Dialect& dialect, const Table& table) {
  std::string out = "CREATE TABLE IF NOT EXISTS " + quote_ident(table.name()) + " (";
  for (const Column& c : table.columns()) {
    out += quote_ident(c.name) + " " + dialect.column_type(c);
    if (!c.allows_null) out += " NOT NULL";
    out += ", ";
  }
  return out + "PRIMARY KEY (" + quote_ident(table.primary_key().name) + "))";
}

std::string create_index_sql(const Table& table, const Index& index) {
  std::string columns;
  for (const std::string& c : index.columns) {
    if (!columns.empty()) columns += ',';
    columns += quote_ident(c);
  }
  return "CREATE INDEX IF NOT EXISTS " + quote_ident(index.name) + " ON " +
         quote_ident(table.name()) + " (" + columns + ")";
}

std::string add_column_sql(const Dialect& dialect, const Table& table, const Column& column) {
  std::string out = "ALTER TABLE " + quote_ident(table.name()) + " ADD COLUMN " +
                    quote_ident(column.name) + " " + dialect.column_type(column);
  // A schema statement takes no bound values, so the constant is written as a literal. Without
  // one, existing rows read NULL.
  if (!column.constant.is_null()) out += " DEFAULT " + dialect.literal(column.constant);
  return out;
}

}  // namespace market::db
