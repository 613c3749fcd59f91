#pragma once

#include <vector>

#include "market/db/schema/table.hpp"

namespace market::db {

class Database;
class Session;

// Brings the session's database up to the declarations in `tables`:
//   1. creates every table that does not exist, with all its columns, NOT NULL rules and
//      indexes (no DEFAULT clauses: the program supplies defaults when it creates rows);
//   2. adds each declared column that an existing table lacks, tables in alphabetical order
//      and columns in declaration order, with a DEFAULT clause where the default is a
//      constant, so that old rows read it; columns with computed defaults (ids, times,
//      lists, objects) get none and old rows hold null, which reads as the default;
//   3. makes sure the change sequence source exists: the "main" row of `seq_counter` on
//      SQLite (so `tables` must hold `seq_counter`), the sequence `market_sync_seq` on
//      PostgreSQL.
// It never drops, renames or retypes a column, and never adds rules or indexes to an
// existing table: data is never lost. Running it again changes nothing.
//
// On SQLite each step commits on its own; on PostgreSQL everything stays in the session's
// transaction for the caller to commit. A failing statement throws DbError.
void migrate(Session& session, const std::vector<const Table*>& tables);

// Creates and migrates the schema of every declared table; once at start-up, before the
// first request. On PostgreSQL it runs in one transaction under the advisory lock of
// hashtext('market_init_db'), so a second process starting at the same time waits, then
// finds nothing left to do. It gathers no planner statistics from the data (no ANALYZE of
// the shop's tables): the indexes are chosen so that queries need none, and a start does not
// grow with the shop's data; on SQLite it only states how little the organisation and branch
// columns narrow (`state_scope_index_stats`). A
// failure is passed on and should stop the start-up.
void init_db(Database& db);
// The same for the process-wide database.
void init_db();

}  // namespace market::db
