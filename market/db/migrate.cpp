/*
 * Compares the declared tables with the names the database reports and issues schema statements
 * for the difference. One snapshot of the existing names, taken before anything changes, splits
 * the work: tables outside it are created whole, tables in it get their missing columns and then
 * their declared indexes. `init_db` runs this in a session of its own, takes the lock first where
 * the dialect has one, and prepares the derived data afterwards.
 */
#include "market/db/migrate.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "market/db/models/registry.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"
#include "market/db/sqlite/scope_index_stats.hpp"
#include "market/db/stock_lot_sums.hpp"

namespace market::db {
namespace {

std::set<std::string> names(const ResultSet& result) {
  std::set<std::string> out;
  for (const auto& row : result.rows) out.insert(row.at(0).as_text());
  return out;
}

// SQLite commits each step on its own; PostgreSQL keeps the whole migration in the
// transaction that holds the migration lock.
void step_done(Session& session) {
  if (!session.dialect().is_postgres()) session.commit();
}

void create_missing_tables(Session& session, const std::vector<const Table*>& tables,
                           const std::set<std::string>& existing) {
  for (const Table* table : tables) {
    if (existing.contains(table->name())) continue;
    session.execute_schema(create_table_sql(session.dialect(), *table));
    for (const Index& index : table->indexes()) {
      session.execute_schema(create_index_sql(*table, index));
    }
    step_done(session);
  }
}

// `tables` is taken by value because the sort below must not disturb the caller's order.
void add_missing_columns(Session& session, std::vector<const Table*> tables,
                         const std::set<std::string>& existing) {
  std::sort(tables.begin(), tables.end(),
            [](const Table* a, const Table* b) { return a->name() < b->name(); });
  for (const Table* table : tables) {
    if (!existing.contains(table->name())) continue;
    const std::set<std::string> present =
        names(session.select(session.dialect().columns_sql(), {Value(table->name())}));
    for (const Column& column : table->columns()) {
      if (present.contains(column.name)) continue;
      session.execute_schema(add_column_sql(session.dialect(), *table, column));
      step_done(session);
    }
  }
}

// Indexes added to a table that an older version already created.
void create_missing_indexes(Session& session, const std::vector<const Table*>& tables,
                            const std::set<std::string>& existing) {
  for (const Table* table : tables) {
    if (!existing.contains(table->name())) continue;
    for (const Index& index : table->indexes()) {
      // Issued for each declared index, present or not, so the statement itself has to tolerate an
      // index that already exists.
      session.execute_schema(create_index_sql(*table, index));
    }
  }
  step_done(session);
}

}  // namespace

void migrate(Session& session, const std::vector<const Table*>& tables) {
  const std::set<std::string> existing = names(session.select(session.dialect().tables_sql()));
  create_missing_tables(session, tables, existing);
  // Columns come before indexes, since a new index may name a column that this step has just
  // added.
  add_missing_columns(session, tables, existing);
  create_missing_indexes(session, tables, existing);
  session.execute_schema(session.dialect().sequence_setup_sql());
  step_done(session);
}

void init_db(Database& db) {
  Session session(db);
  const std::string_view lock = db.dialect().advisory_lock_sql();
  // Taken before the table names are read; otherwise two starting processes could both see a table
  // as absent and both try to create it.
  if (!lock.empty()) session.execute(lock, {Value("market_init_db")});
  migrate(session, models::all_tables());
  ensure_stock_lot_sums(session);
  if (!db.dialect().is_postgres()) state_scope_index_stats(session);
  // On SQLite this covers only the work after `migrate`, which has committed its own steps; on
  // PostgreSQL it ends the one transaction that holds everything.
  session.commit();
}

void init_db() {
  init_db(database());
}

}  // namespace market::db
