#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "market/db/dialect.hpp"
#include "market/db/value.hpp"

namespace market::db {

// The rows of one statement, with the names of its result columns, and for a write the
// number of rows it changed.
struct ResultSet {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
  std::int64_t changed = 0;

  bool empty() const { return rows.empty(); }
  // The first column of the first row; null when there is no row.
  Value scalar() const { return rows.empty() || rows[0].empty() ? Value() : rows[0][0]; }
};

// Hashes texts of any string type alike, so maps keyed by std::string can be searched with a
// string_view (the statement caches look up SQL text without copying it).
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// Receives one result row; it may move the values out.
using RowSink = std::function<void(std::vector<Value>& values)>;

// One open connection to a database. Not thread-safe: one thread (the owning session's)
// uses it at a time. Statements are prepared once per connection and reused.
//
// Result values come back as their database holds them: on SQLite by storage class
// (booleans read as 0/1, JSON as text), on PostgreSQL by column type (BIGINT and integral
// NUMERIC as integers, DOUBLE PRECISION as doubles, BOOLEAN as booleans, JSON parsed).
// Column::decode turns them into the declared types. Failures throw DbError.
class Connection {
 public:
  virtual ~Connection() = default;

  virtual const Dialect& dialect() const = 0;

  // Runs one statement whose values are "?" placeholders bound to `params` in order. Each
  // result row goes to `sink` when given; result column names go to `columns` when given.
  // Returns the number of rows a write changed (0 for a query).
  virtual std::int64_t run(std::string_view sql, const Params& params, const RowSink* sink,
                           std::vector<std::string>* columns) = 0;

  // Runs a statement without placeholders or results, unprepared: transaction control and
  // schema changes.
  virtual void exec(std::string_view sql) = 0;

  // Whether the connection still works; on PostgreSQL a round trip to the server.
  virtual bool alive() = 0;

  // The whole result of `sql` at once.
  ResultSet query(std::string_view sql, const Params& params = {});
};

}  // namespace market::db
