#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "market/db/schema/table.hpp"
#include "market/db/value.hpp"

namespace market::db {

class Row;
// Rows are shared: a session's identity map and its callers hold the same object, and a
// row stays usable (with the values it had) after its session commits or closes.
using RowPtr = std::shared_ptr<Row>;

// One row of a declared table: its values in column order, typed by the declaration.
// A Row is not thread-safe; it belongs to the thread of the session that loaded or added it.
class Row {
 public:
  // A new row with every column at its initial value (constants, a new `id`, `now_iso` for
  // creation times, empty lists and objects). Required columns stay null until set; the
  // database refuses the row at flush if one is still null. `table` must outlive the row.
  static RowPtr create(const Table& table);

  // A row as stored in the database; `values` in column order, already decoded
  // (Column::decode). For sessions and for code that reads rows itself.
  static RowPtr stored(const Table& table, std::vector<Value> values);

  const Table& table() const { return *table_; }
  // The primary key's text; empty while it is null.
  const std::string& id() const;

  const Value& get(std::string_view column) const;
  bool is_null(std::string_view column) const { return get(column).is_null(); }
  // Typed reads. Each requires the column's declared type (std::logic_error otherwise) and
  // reads null as the empty value of the type ("", 0, 0.0, false, an empty list).
  const std::string& text(std::string_view column) const;
  std::int64_t integer(std::string_view column) const;
  double floating(std::string_view column) const;
  bool boolean(std::string_view column) const;
  const Json& json(std::string_view column) const;

  // Assigns `value`, coerced to the column's type (Column::accept): a value the column does
  // not take throws core::BizError and leaves the row unchanged. An unknown column throws
  // std::invalid_argument.
  void set(std::string_view column, Value value);

  // The value as last read from or written to the database; for a row never written, the
  // current value.
  const Value& original(std::string_view column) const;

  // True until the row has been written by a flush.
  bool is_new() const { return state_ != State::persistent; }
  // A stored row with at least one value that differs from `original`.
  bool changed() const;
  // Positions of the columns whose value differs from `original`.
  std::vector<std::size_t> changed_columns() const;

  const std::vector<Value>& values() const { return values_; }

  // Every column by name (SyncMixin columns included), JSON columns as lists or objects.
  Json to_json() const;

 private:
  friend class Session;
  enum class State { transient, pending, persistent };
  struct Token {};

 public:
  // For make_shared only: the Token keeps it out of other hands.
  Row(Token, const Table& table, std::vector<Value> values, State state);

 private:
  const Value& typed(std::string_view column, ColumnType a, ColumnType b) const;
  void mark_written();

  const Table* table_;
  std::vector<Value> values_;
  // The stored values, copied at the first assignment to a stored row; empty otherwise.
  std::vector<Value> saved_;
  State state_;
  // The serial number of the session the row is queued in or loaded by; 0 for none.
  std::uint64_t owner_ = 0;
};

}  // namespace market::db
