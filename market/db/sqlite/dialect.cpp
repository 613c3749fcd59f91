/*
 * Supplies the SQLite wording of column types, the sequence counter and schema look-ups; each
 * method returns text and runs nothing. The counter row that `sequence_setup_sql` inserts is the
 * one `next_seq_sql` advances, so setup must run first.
 */
#include "market/db/sqlite/dialect.hpp"

#include "market/db/sql.hpp"

namespace market::db {

std::string SqliteDialect::column_type(const Column& column) const {
  switch (column.type) {
    case ColumnType::text:
      return "VARCHAR";
    case ColumnType::long_text:
      return "TEXT";
    case ColumnType::integer:
      return "INTEGER";
    case ColumnType::floating:
      return "FLOAT";
    case ColumnType::boolean:
      return "BOOLEAN";
    case ColumnType::json:
      return "JSON";
  }
  return "";
}

// The placeholder is the step, and RETURNING yields the value after the addition: a counter at 7
// with 3 bound returns 10.
std::string SqliteDialect::next_seq_sql() const {
  return "UPDATE \"seq_counter\" SET \"value\" = \"value\" + ? WHERE \"name\" = " +
         quote_text(SEQ_COUNTER_ROW) + " RETURNING \"value\"";
}

std::string_view SqliteDialect::tables_sql() const {
  return "SELECT name FROM sqlite_master WHERE type = 'table'";
}

std::string_view SqliteDialect::columns_sql() const {
  return "SELECT name FROM pragma_table_info(?)";
}

std::string SqliteDialect::sequence_setup_sql() const {
  return "INSERT INTO \"seq_counter\" (\"name\", \"value\") VALUES (" +
         quote_text(SEQ_COUNTER_ROW) + ", 0) ON CONFLICT DO NOTHING";
}

}  // namespace market::db
