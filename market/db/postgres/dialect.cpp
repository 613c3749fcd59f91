/*
 * Supplies the SQL that differs for PostgreSQL: column types, drawing sequence numbers,
 * transaction locks and reading the catalogue. The "?" marks in these texts rely on the connection
 * to number them.
 */
#include "market/db/postgres/dialect.hpp"

#include "market/db/sql.hpp"

namespace market::db {

// COLLATE "C" gives texts byte order; without it the database's locale would decide how they sort.
std::string PostgresDialect::column_type(const Column& column) const {
  switch (column.type) {
    case ColumnType::text:
      return "VARCHAR COLLATE \"C\"";
    case ColumnType::long_text:
      return "TEXT COLLATE \"C\"";
    case ColumnType::integer:
      // INTEGER would be 32 bits: the shared sequence and money would overflow it.
      return "BIGINT";
    case ColumnType::floating:
      return "DOUBLE PRECISION";
    case ColumnType::boolean:
      return "BOOLEAN";
    case ColumnType::json:
      return "JSON";
  }
  return "";
}

// With the sequence at 100 and n = 3, this draws 101 to 103 and returns 103. For n = 0 the maximum
// is null.
std::string PostgresDialect::next_seq_sql() const {
  // One statement draws all n numbers; another organisation's flush may draw in between.
  return "SELECT max(nextval(" + quote_text(SYNC_SEQUENCE) +
         ")) FROM generate_series(1, CAST(? AS BIGINT))";
}

// The lock ends with the transaction, so it needs one open. Texts with the same hash share a lock
// and merely wait for each other.
std::string_view PostgresDialect::advisory_lock_sql() const {
  return "SELECT pg_advisory_xact_lock(hashtext(?))";
}

std::string_view PostgresDialect::tables_sql() const {
  return "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()";
}

std::string_view PostgresDialect::columns_sql() const {
  return "SELECT column_name FROM information_schema.columns "
         "WHERE table_schema = current_schema() AND table_name = ?";
}

std::string PostgresDialect::sequence_setup_sql() const {
  return "CREATE SEQUENCE IF NOT EXISTS " + quote_ident(SYNC_SEQUENCE);
}

}  // namespace market::db
