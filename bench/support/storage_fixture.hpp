#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "market/db/database.hpp"
#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "market/db/session.hpp"
#include "market/db/value.hpp"

// Databases and rows shared by the storage benchmarks.
namespace market::bench {

// A migrated scratch database that is removed at exit: an SQLite file under the temporary
// folder, or a new database on the server of MARKET_TEST_DATABASE_URL. Returns nullptr for
// PostgreSQL when that variable is not set.
db::Database* sqlite_database(bool cloud);
db::Database* postgres_database(bool cloud);

// One row to write: its table and the columns the operation fills in.
struct RowSpec {
  const db::Table* table;
  std::vector<std::pair<const char*, db::Value>> fields;
};

// A new row of `table` of organisation `org` with `fields`, queued in `session`.
db::RowPtr add_row(db::Session& session, const db::Table& table, const char* org,
                   std::initializer_list<std::pair<const char*, db::Value>> fields);

// The rows of a typical sale: 1 document, 5 lines, 5 stock movements, 2 payments, 1 ledger
// entry and 1 audit entry.
std::vector<RowSpec> typical_sale();

}  // namespace market::bench
