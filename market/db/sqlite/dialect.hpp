/*
 * Answers the generic `Dialect` questions for SQLite, mostly with fixed strings and flags; the
 * longer statements are built out of line.
 */
#pragma once

#include "market/db/dialect.hpp"

namespace market::db {

class SqliteDialect final : public Dialect {
 public:
  std::string_view name() const override { return "sqlite"; }
  bool is_postgres() const override { return false; }
  std::string column_type(const Column& column) const override;
  std::string_view boolean_literal(bool b) const override { return b ? "1" : "0"; }
  // IMMEDIATE takes the write lock at the start, so a second writer waits here under the busy
  // time-out. A deferred transaction that reads first can fail at its first write, without
  // waiting, if another connection has committed meanwhile.
  std::string_view begin_write() const override { return "BEGIN IMMEDIATE"; }
  // A deferred read transaction keeps the snapshot of its first read (WAL).
  std::string_view begin_snapshot() const override { return "BEGIN DEFERRED"; }
  bool batches_inserts() const override { return false; }
  bool reads_in_transaction() const override { return false; }
  // SQLite's LIKE already ignores case by default, but only for ASCII letters.
  std::string_view like_nocase() const override { return "LIKE"; }
  std::string next_seq_sql() const override;
  std::string_view advisory_lock_sql() const override { return ""; }
  std::string_view tables_sql() const override;
  std::string_view columns_sql() const override;
  std::string sequence_setup_sql() const override;
};

}  // namespace market::db
