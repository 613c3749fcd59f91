#pragma once

#include <string>
#include <unordered_map>

#include "market/db/connection.hpp"
#include "market/db/postgres/dialect.hpp"

struct pg_conn;

namespace market::db {

// A connection to a PostgreSQL server through libpq, from a URL such as
// "postgresql://user@host:5432/name" (a "+driver" suffix on the scheme is ignored). The
// session runs with client encoding UTF8 and the server's default READ COMMITTED isolation.
// "?" placeholders become "$1", "$2"... outside quoted texts and identifiers, so SQL
// written for SQLite runs unchanged. A COMMIT of a transaction in which a statement failed
// throws DbError: the server has rolled it back. A failure because the server cannot be
// reached or the connection broke throws DbUnreachable, and the connection stays broken:
// `alive` is false from then on, so the pool replaces it.
class PostgresConnection final : public Connection {
 public:
  // Throws DbUnreachable when the server cannot be reached or refuses the connection.
  explicit PostgresConnection(const std::string& url);
  ~PostgresConnection() override;

  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  const Dialect& dialect() const override { return dialect_; }
  std::int64_t run(std::string_view sql, const Params& params, const RowSink* sink,
                   std::vector<std::string>* columns) override;
  void exec(std::string_view sql) override;
  bool alive() override;

 private:
  const std::string& prepared(std::string_view sql, std::size_t param_count);

  PostgresDialect dialect_;
  pg_conn* conn_ = nullptr;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> statements_;
  std::size_t statement_serial_ = 0;
};

// `sql` with each "?" outside quotes replaced by "$1", "$2", ... in order.
std::string numbered_placeholders(std::string_view sql);

}  // namespace market::db
