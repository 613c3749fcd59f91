#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "market/db/schema/column.hpp"

namespace market::db {

// What differs between SQLite and PostgreSQL, as SQL text. Everything else the storage
// layer writes is the same on both: identifiers in double quotes, values as "?"
// placeholders (a connection turns them into its own form), "ON CONFLICT" upserts.
// Services never see a Dialect; only db/ code asks it. Implementations are stateless and
// safe to share between threads.
class Dialect {
 public:
  virtual ~Dialect() = default;

  virtual std::string_view name() const = 0;
  virtual bool is_postgres() const = 0;

  // The SQL type of `column` for CREATE TABLE and ADD COLUMN. Integers are 64 bits on both
  // databases. On PostgreSQL text columns compare in byte order (COLLATE "C"), as they do on
  // SQLite: clock values, local dates and document numbers are compared as text.
  virtual std::string column_type(const Column& column) const = 0;

  // A constant default as an SQL literal for a DEFAULT clause: numbers as digits, booleans
  // as the database spells them, texts quoted with every quote doubled. Throws
  // std::invalid_argument for null or a JSON value, which have no constant form here.
  std::string literal(const Value& constant) const;
  virtual std::string_view boolean_literal(bool b) const = 0;

  // The statement that starts a transaction that will write. SQLite takes the write lock at
  // once (and waits for it up to the busy time-out), so a read followed by a write never
  // fails on a snapshot that another writer has moved past.
  virtual std::string_view begin_write() const = 0;

  // The statement that starts a transaction whose reads all see one snapshot of the
  // database, taken at its first read: a deferred transaction on SQLite (in WAL mode a reader
  // keeps the snapshot of its first read), REPEATABLE READ on PostgreSQL.
  virtual std::string_view begin_snapshot() const = 0;

  // Whether a session's reads run inside the transaction its writes use (PostgreSQL), or in
  // a read transaction of their own that the first write ends (SQLite, where the write
  // transaction holds the one writer lock and a reader must not take it).
  virtual bool reads_in_transaction() const = 0;

  // Whether new rows of one table are inserted several to a statement. It saves round trips
  // to a server; SQLite runs in the process, and its multi-row VALUES is slower than a
  // prepared single-row insert run again.
  virtual bool batches_inserts() const = 0;

  // The case-insensitive LIKE operator (ASCII letters only on both databases).
  virtual std::string_view like_nocase() const = 0;

  // One statement that reserves n sequence numbers, n given by its one placeholder, and
  // yields the last of them as its only row and column.
  virtual std::string next_seq_sql() const = 0;

  // The statement that takes a transaction-scoped lock on the hash of one text placeholder;
  // empty where the database has a single writer anyway.
  virtual std::string_view advisory_lock_sql() const = 0;

  // A query of the names of the existing tables, one per row.
  virtual std::string_view tables_sql() const = 0;
  // A query of the column names of the table named by its one placeholder.
  virtual std::string_view columns_sql() const = 0;
  // The statement that makes sure the sequence source exists.
  virtual std::string sequence_setup_sql() const = 0;
};

// The name of the PostgreSQL sequence and of the SQLite counter row behind `next_seq`.
inline constexpr std::string_view SYNC_SEQUENCE = "market_sync_seq";
inline constexpr std::string_view SEQ_COUNTER_ROW = "main";

}  // namespace market::db
