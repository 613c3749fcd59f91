#pragma once

#include <libpq-fe.h>

namespace market::bench {

// Frees `result`; throws std::runtime_error with the server's message unless the statement
// succeeded (a command, or a query with rows).
void pg_ok(PGresult* result);

}  // namespace market::bench
