/*
 * Answers the questions that shared database code asks about PostgreSQL, with short fixed answers
 * inline and longer SQL in the source file. It holds no state of its own.
 */
#pragma once

#include "market/db/dialect.hpp"

namespace market::db {

class PostgresDialect final : public Dialect {
 public:
  std::string_view name() const override { return "postgresql"; }
  bool is_postgres() const override { return true; }
  std::string column_type(const Column& column) const override;
  std::string_view boolean_literal(bool b) const override { return b ? "TRUE" : "FALSE"; }
  std::string_view begin_write() const override { return "BEGIN"; }
  // All reads in such a transaction see the data as of its first query, and the server refuses
  // writes in it.
  std::string_view begin_snapshot() const override {
    return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
  }
  bool batches_inserts() const override { return true; }
  bool reads_in_transaction() const override { return true; }
  // On columns with the "C" collation that column_type sets, ILIKE ignores case for ASCII letters
  // only.
  std::string_view like_nocase() const override { return "ILIKE"; }
  std::string next_seq_sql() const override;
  std::string_view advisory_lock_sql() const override;
  std::string_view tables_sql() const override;
  std::string_view columns_sql() const override;
  std::string sequence_setup_sql() const override;
};

}  // namespace market::db
