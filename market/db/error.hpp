#pragma once

#include <stdexcept>
#include <string>

namespace market::db {

// A failure reported by a database or by the storage layer's own checks (a lost
// connection, a busy database, a NOT NULL violation, a row that vanished before its
// update). Not a business rule: unless a caller handles it, it becomes the generic 500
// reply, and the session's transaction is rolled back. `sqlstate` holds PostgreSQL's
// five-character error code where there is one, else it is empty.
struct DbError : std::runtime_error {
  std::string sqlstate;

  explicit DbError(const std::string& message, std::string state = "")
      : std::runtime_error(message), sqlstate(std::move(state)) {}
};

// The database server could not be reached, or the connection to it broke (the server was
// stopped or restarted). Whatever the request was doing is rolled back by the server, except
// a commit whose answer was lost: it may have been stored, which a retry with the same
// Idempotency-Key finds. The connection is useless afterwards; the pool drops it.
struct DbUnreachable : DbError {
  using DbError::DbError;
};

// A write that found no room left on the disk. The transaction is rolled back as for any
// DbError; the application answers it with a message of its own rather than the generic 500
// reply, since the cashier can act on it (free space) and retry without a restart.
struct DiskFullError : DbError {
  using DbError::DbError;
};

}  // namespace market::db
