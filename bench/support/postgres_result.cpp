/*
 * Copies the error text out of a libpq result before PQclear frees the memory it points into, and
 * only then throws.
 */
#include "bench/support/postgres_result.hpp"

#include <stdexcept>
#include <string>

namespace market::bench {

void pg_ok(PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  const std::string message = ok ? "" : PQresultErrorMessage(result);
  PQclear(result);
  if (!ok) throw std::runtime_error(message);
}

}  // namespace market::bench
