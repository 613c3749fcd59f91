// Writing a typical sale through the session (stamping, organisation lock, sequence) against
// the same rows written by hand-prepared statements in one transaction.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/postgres_result.hpp"
#include "bench/support/storage_fixture.hpp"
#include "market/core/security/uid.hpp"
#include "market/core/time/hlc.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/db/postgres/connection.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"
#include "market/db/sqlite/connection.hpp"

namespace market::bench {
namespace {

// Each call creates new rows from the unchanged plan, so the same sale can be written again and
// again. The fields are set through the pointer that add returns, after the row has joined the
// session, so commit has to come last.
void write_with_session(db::Database& database, const std::vector<RowSpec>& sale) {
  db::Session s(database);
  for (const RowSpec& planned : sale) {
    db::RowPtr row = s.add(db::Row::create(*planned.table));
    for (const auto& [column, value] : planned.fields) row->set(column, value);
  }
  s.commit();
}

// The values of one row as a hand-written program would hold them, with the positions of
// the columns that change from sale to sale.
struct Prepared {
  const db::Table* table;
  // In the order of the table's columns: the value at index i is bound to parameter i + 1 of the
  // table's insert statement.
  std::vector<db::Value> values;
  std::size_t id, hlc, created, updated;
};

// Each row starts from its columns' initial values and the planned fields are laid over them, so a
// column the plan leaves out still has a value to bind.
std::vector<Prepared> prepare_rows(const std::vector<RowSpec>& sale) {
  std::vector<Prepared> rows;
  for (const RowSpec& planned : sale) {
    Prepared p{planned.table, {}, 0, 0, 0, 0};
    for (const db::Column& c : planned.table->columns()) p.values.push_back(c.initial());
    for (const auto& [column, value] : planned.fields) {
      p.values[planned.table->index_of(column)] = value;
    }
    // No session hands out sequence numbers here, and restamp leaves this column alone, so every
    // handwritten sale writes 1.
    p.values[planned.table->index_of("seq")] = 1;
    p.id = planned.table->index_of("id");
    p.hlc = planned.table->index_of("hlc");
    p.created = planned.table->index_of("created_at");
    p.updated = planned.table->index_of("updated_at");
    rows.push_back(std::move(p));
  }
  return rows;
}

// Overwrites in place what has to differ between sales, so the vectors are built only once. Each
// row gets its own id and clock value, while all rows of a sale share one timestamp; the other
// columns keep their prepared values.
void restamp(std::vector<Prepared>& rows) {
  const std::string now = core::now_iso();
  for (Prepared& p : rows) {
    p.values[p.id] = core::uid();
    p.values[p.hlc] = core::hlc::clock().tick();
    p.values[p.created] = now;
    p.values[p.updated] = now;
  }
}

void sqlite_ok(int rc, sqlite3* db) {
  // sqlite3_step answers SQLITE_DONE when an insert has finished, while the other calls answer
  // SQLITE_OK, so both count as success.
  if (rc != SQLITE_OK && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_sale_session_sqlite(benchmark::State& state) {
  db::Database& database = *sqlite_database(false);
  const std::vector<RowSpec> sale = typical_sale();
  for (auto _ : state) write_with_session(database, sale);
  state.SetItemsProcessed(state.iterations());
}
// Wall time is what counts here: a commit waits for the disk, and CPU time would leave that wait
// out.
BENCHMARK(BM_sale_session_sqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_sale_handwritten_sqlite(benchmark::State& state) {
  const std::string url = sqlite_database(false)->url();
  sqlite3* db = nullptr;
  sqlite_ok(sqlite3_open(url.substr(url.find("://") + 4).c_str(), &db), db);
  sqlite3_busy_timeout(db, 30000);
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                             "PRAGMA foreign_keys=ON", "PRAGMA busy_timeout=30000"}) {
    sqlite_ok(sqlite3_exec(db, pragma, nullptr, nullptr, nullptr), db);
  }
  std::vector<Prepared> rows = prepare_rows(typical_sale());
  std::vector<sqlite3_stmt*> inserts;
  // One statement per row, even where rows share a table, so that inserts[r] always belongs to
  // rows[r].
  for (const Prepared& p : rows) {
    sqlite3_stmt* stmt = nullptr;
    sqlite_ok(sqlite3_prepare_v2(db, db::insert_sql(*p.table).c_str(), -1, &stmt, nullptr), db);
    inserts.push_back(stmt);
  }
  for (auto _ : state) {
    restamp(rows);
    // Takes the write lock at once instead of at the first insert, so any wait for another writer
    // happens here.
    sqlite_ok(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      sqlite3_stmt* stmt = inserts[r];
      const auto& values = rows[r].values;
      for (std::size_t i = 0; i < values.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const db::Value& v = values[i];
        switch (v.kind()) {
          case db::ValueKind::null:
            sqlite3_bind_null(stmt, at);
            break;
          case db::ValueKind::integer:
            sqlite3_bind_int64(stmt, at, v.as_int());
            break;
          case db::ValueKind::floating:
            sqlite3_bind_double(stmt, at, v.as_double());
            break;
          case db::ValueKind::boolean:
            sqlite3_bind_int(stmt, at, v.as_bool());
            break;
          case db::ValueKind::text:
            // SQLITE_STATIC tells SQLite not to copy the text, so the rows must stay untouched
            // until the step below has run. Every parameter is bound again before the next step,
            // so restamp may change the strings in between.
            sqlite3_bind_text(stmt, at, v.as_text().c_str(), -1, SQLITE_STATIC);
            break;
          case db::ValueKind::json:
            // Whatever the column holds, an empty array is written, so the loop spends no time on
            // serialising JSON.
            sqlite3_bind_text(stmt, at, "[]", -1, SQLITE_STATIC);
            break;
        }
      }
      sqlite_ok(sqlite3_step(stmt), db);
      // A statement that has been stepped must be reset before it accepts new bindings in the next
      // iteration.
      sqlite3_reset(stmt);
    }
    sqlite_ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }
  // The statements go first: sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  for (sqlite3_stmt* stmt : inserts) sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_sale_handwritten_sqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_sale_session_postgres(benchmark::State& state) {
  db::Database* database = postgres_database(true);
  if (database == nullptr) {
    state.SkipWithError("MARKET_TEST_DATABASE_URL is not set");
    return;
  }
  const std::vector<RowSpec> sale = typical_sale();
  for (auto _ : state) write_with_session(*database, sale);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_sale_session_postgres)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_sale_handwritten_postgres(benchmark::State& state) {
  db::Database* database = postgres_database(true);
  if (database == nullptr) {
    state.SkipWithError("MARKET_TEST_DATABASE_URL is not set");
    return;
  }
  PGconn* conn = PQconnectdb(database->url().c_str());
  std::vector<Prepared> rows = prepare_rows(typical_sale());
  std::vector<std::string> names;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    names.push_back(std::to_string(r));
    names.back().insert(0, "insert");
    // PostgreSQL expects parameters written as $1, $2 and so on.
    const std::string sql = db::numbered_placeholders(db::insert_sql(*rows[r].table));
    // With no parameter types given, the server infers each one from the column it is inserted
    // into. The names run insert0, insert1 and so on, by row.
    pg_ok(PQprepare(conn, names.back().c_str(), sql.c_str(), 0, nullptr));
  }
  std::vector<std::string> texts;
  std::vector<const char*> params;
  for (auto _ : state) {
    restamp(rows);
    pg_ok(PQexec(conn, "BEGIN"));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& values = rows[r].values;
      // Both vectors get their full size before any pointer is taken. Growing texts along the way
      // could move its strings and leave earlier entries of params dangling.
      texts.assign(values.size(), std::string());
      params.assign(values.size(), nullptr);
      for (std::size_t i = 0; i < values.size(); ++i) {
        const db::Value& v = values[i];
        switch (v.kind()) {
          case db::ValueKind::null:
            // Goes on to the next column and so skips the assignment below the switch; the entry
            // stays nullptr, which libpq sends as NULL.
            continue;
          case db::ValueKind::integer:
            texts[i] = std::to_string(v.as_int());
            break;
          case db::ValueKind::floating:
            texts[i] = db::number_text(v.as_double());
            break;
          case db::ValueKind::boolean:
            texts[i] = v.as_bool() ? "true" : "false";
            break;
          case db::ValueKind::text:
            texts[i] = v.as_text();
            break;
          case db::ValueKind::json:
            texts[i] = "[]";
            break;
        }
        params[i] = texts[i].c_str();
      }
      // Without arrays of lengths and formats, libpq treats every parameter as null-terminated
      // text, which is why the numbers and booleans were turned into strings.
      pg_ok(PQexecPrepared(conn, names[r].c_str(), static_cast<int>(params.size()), params.data(),
                           nullptr, nullptr, 0));
    }
    pg_ok(PQexec(conn, "COMMIT"));
  }
  PQfinish(conn);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_sale_handwritten_postgres)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace market::bench
