#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "market/db/dialect.hpp"
#include "market/db/schema/table.hpp"

// SQL text built from table declarations. Values never appear in it: every value is a "?"
// placeholder, bound when the statement runs. Identifiers are always quoted, since several
// column names ("no", "date", "key", "value", "text", "type") are keywords somewhere.
namespace market::db {

// `name` in double quotes, inner double quotes doubled.
std::string quote_ident(std::string_view name);

// `text` as an SQL string literal with every single quote doubled. Only for the constant
// defaults of declarations; request values are always bound instead.
std::string quote_text(std::string_view text);

// Decimal digits of `n`, and the shortest text that reads back as `d`; never locale-bound.
std::string number_text(std::int64_t n);
std::string number_text(double d);

// "SELECT {columns} FROM {table}": every declared column, in declaration order.
std::string select_sql(const Table& table);

// An insert of `rows` rows with every declared column, in declaration order: the values of
// the first row, then those of the second, and so on.
std::string insert_sql(const Table& table, std::size_t rows = 1);

// An update of the columns at `positions`, then the primary key as the last placeholder.
std::string update_sql(const Table& table, const std::vector<std::size_t>& positions);

// An insert of every column that, when the primary key exists, updates the other columns.
std::string upsert_sql(const Table& table);

// CREATE TABLE IF NOT EXISTS with every column, its NOT NULL rule and the primary key; no
// DEFAULT clauses, since the program supplies defaults when it creates a row.
std::string create_table_sql(const Dialect& dialect, const Table& table);

std::string create_index_sql(const Table& table, const Index& index);

// "ALTER TABLE {table} ADD COLUMN {column} {type}" with a DEFAULT clause when the column's
// default is a constant, so that existing rows read it.
std::string add_column_sql(const Dialect& dialect, const Table& table, const Column& column);

}  // namespace market::db
