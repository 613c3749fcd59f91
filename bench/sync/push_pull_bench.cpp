// Sync on the cloud's PostgreSQL: a push of 500 new stock movements through server_push (the
// JSON changes read, checked and applied under the organisation's lock, stamped and
// committed) and a pull of the same 500 through server_pull (every table read in one
// snapshot, the rows turned into change objects), against hand-written statements that insert
// the same rows in one transaction and select them back in one query.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/postgres_result.hpp"
#include "bench/support/storage_fixture.hpp"
#include "market/core/security/uid.hpp"
#include "market/core/time/hlc.hpp"
#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/postgres/connection.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"
#include "market/services/sync/pull.hpp"
#include "market/services/sync/push.hpp"
#include "market/services/sync/row_codec.hpp"

namespace market::bench {
namespace {

using nlohmann::json;

// Measures each direction of sync twice, once through the services and once through bare libpq, on
// batches of 500 rows that share one organisation and branch. A benchmark first asks cloud for the
// database and returns when there is none. The push runs leave their rows in stock_moves, and both
// pull runs aim at the newest 500 by setting a cursor 500 below the highest seq. The handwritten
// pull inserts nothing itself, so it needs rows from an earlier push.
constexpr const char* ORG = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
constexpr const char* BRANCH = "1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e";
// The handwritten SQL spells this number out in generate_series and LIMIT, so a change here must
// be made there too.
constexpr int ROWS = 500;

db::RowPtr device_row() {
  db::RowPtr device = db::Row::create(db::models::devices());
  device->set("org_id", ORG);
  device->set("branch_id", BRANCH);
  return device;
}

// 500 new stock movements of the branch as a shop computer sends them.
json movements() {
  json changes = json::array();
  for (int i = 0; i < ROWS; ++i) {
    db::RowPtr row = db::Row::create(db::models::stock_moves());
    row->set("org_id", ORG);
    row->set("branch_id", BRANCH);
    row->set("product_id", core::uid());
    row->set("warehouse_id", "w-ana");
    // Quantities run from -1000 to -1499 and lots cycle through L0 to L6, so i = 8 gives quantity
    // -1008 and lot L1.
    row->set("qty", -1000 - i);
    row->set("kind", "satis");
    row->set("unit_cost", 1250);
    row->set("lot", "L" + std::to_string(i % 7));
    row->set("skt", "2027-03-01");
    row->set("doc_id", core::uid());
    row->set("date", "2026-11-08T10:00:00");
    row->set("user_name", "Kasiyer");
    row->set("hlc", core::hlc::clock().tick());
    changes.push_back({{"table", "stock_moves"}, {"row", services::serialize(*row)}});
  }
  return changes;
}

// Highest seq in the whole table, across organisations and branches, or 0 when it is empty.
std::int64_t last_seq(db::Database& database) {
  db::Session session(database);
  return session.scalar("SELECT COALESCE(MAX(seq), 0) FROM stock_moves").as_int();
}

// Marking the run as skipped does not leave the benchmark function, so the caller must return on
// null before using the database.
db::Database* cloud(benchmark::State& state) {
  db::Database* database = postgres_database(true);
  if (database == nullptr) state.SkipWithError("MARKET_TEST_DATABASE_URL is not set");
  return database;
}

void BM_sync_push_500_rows(benchmark::State& state) {
  db::Database* database = cloud(state);
  if (!database) return;
  const db::RowPtr device = device_row();
  for (auto _ : state) {
    // Building the batch stays off the clock, while opening the session and checking the reply
    // count.
    state.PauseTiming();
    const json changes = movements();
    state.ResumeTiming();
    db::Session session(*database);
    const json reply = services::server_push(session, *device, changes);
    if (reply["accepted"] != ROWS) throw std::runtime_error(reply.dump());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
// Wall time is reported because work done by the PostgreSQL server does not show in this process's
// CPU time. Forty iterations push 20,000 rows.
BENCHMARK(BM_sync_push_500_rows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

void BM_sync_pull_500_rows(benchmark::State& state) {
  db::Database* database = cloud(state);
  if (!database) return;
  const db::RowPtr device = device_row();
  {
    db::Session session(*database);
    services::server_push(session, *device, movements());
  }
  // With a highest seq of 2500 the cursor is 2000, which leaves 2001 to 2500 to read, provided the
  // batch got consecutive numbers.
  const std::int64_t cursor = last_seq(*database) - ROWS;
  for (auto _ : state) {
    db::Session session(*database);
    const json reply = services::server_pull(session, *device, cursor);
    if (reply["changes"].size() != ROWS) throw std::runtime_error("short page");
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_sync_pull_500_rows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The text a parameter of `v` takes, or nullopt for null.
std::optional<std::string> param_text(const json& v) {
  if (v.is_null()) return std::nullopt;
  // Strings go out bare because dump would wrap them in quotes; the number -1000 has no quotes to
  // lose and becomes the text -1000.
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

void BM_sync_push_500_rows_handwritten(benchmark::State& state) {
  db::Database* database = cloud(state);
  if (!database) return;
  PGconn* conn = PQconnectdb(database->url().c_str());
  const db::Table& table = db::models::stock_moves();
  // Prepared once outside the loop, so only execution is timed; with no parameter types given, the
  // server infers them.
  pg_ok(PQprepare(conn, "move", db::numbered_placeholders(db::insert_sql(table)).c_str(), 0,
                  nullptr));
  std::vector<std::optional<std::string>> texts;
  std::vector<const char*> params;
  for (auto _ : state) {
    state.PauseTiming();
    const json changes = movements();
    state.ResumeTiming();
    pg_ok(PQexec(conn, "BEGIN"));
    const std::string org = ORG;
    const char* org_param[] = {org.c_str()};
    // The lock belongs to the transaction, so COMMIT releases it; until then another transaction
    // asking for the same key waits.
    pg_ok(PQexecParams(conn, "SELECT pg_advisory_xact_lock(hashtext($1))", 1, nullptr, org_param,
                       nullptr, nullptr, 0));
    // All 500 numbers are drawn in one round trip, but only the first is read and next counts up
    // from it: 2001 gives the rows 2001 to 2500. This relies on the numbers being consecutive.
    PGresult* seq = PQexec(conn, "SELECT nextval('market_sync_seq') FROM generate_series(1, 500)");
    std::int64_t next = std::stoll(PQgetvalue(seq, 0, 0));
    PQclear(seq);
    for (const json& c : changes) {
      const json& row = c["row"];
      texts.clear();
      for (const db::Column& column : table.columns()) {
        texts.push_back(column.name == "seq" ? std::optional<std::string>(std::to_string(next++))
                                             : param_text(row[column.name]));
      }
      // Pointers are taken only once texts is complete, because growing the vector can move its
      // strings and leave earlier pointers dangling. A null pointer sends SQL NULL.
      params.clear();
      for (const auto& text : texts) params.push_back(text ? text->c_str() : nullptr);
      pg_ok(PQexecPrepared(conn, "move", static_cast<int>(params.size()), params.data(), nullptr,
                           nullptr, 0));
    }
    pg_ok(PQexec(conn, "COMMIT"));
  }
  PQfinish(conn);
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_sync_push_500_rows_handwritten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40);

void BM_sync_pull_500_rows_handwritten(benchmark::State& state) {
  db::Database* database = cloud(state);
  if (!database) return;
  const std::int64_t cursor = last_seq(*database) - ROWS;
  PGconn* conn = PQconnectdb(database->url().c_str());
  const std::string sql = "SELECT " + db::models::stock_moves().quoted_columns() +
                          " FROM stock_moves WHERE org_id = $1 AND branch_id = $2 AND seq > $3 "
                          "ORDER BY seq LIMIT 500";
  pg_ok(PQprepare(conn, "page", sql.c_str(), 3, nullptr));
  const std::string cursor_text = std::to_string(cursor);
  const char* params[] = {ORG, BRANCH, cursor_text.c_str()};
  for (auto _ : state) {
    pg_ok(PQexec(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    PGresult* page = PQexecPrepared(conn, "page", 3, params, nullptr, nullptr, 0);
    if (PQntuples(page) != ROWS) throw std::runtime_error("short page");
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(PQntuples(page) * PQnfields(page)));
    for (int r = 0; r < PQntuples(page); ++r) {
      // Values are copied out because clearing the page frees its memory; a SQL NULL becomes an
      // empty string here.
      for (int f = 0; f < PQnfields(page); ++f) values.emplace_back(PQgetvalue(page, r, f));
    }
    benchmark::DoNotOptimize(values);
    PQclear(page);
    pg_ok(PQexec(conn, "COMMIT"));
  }
  PQfinish(conn);
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_sync_pull_500_rows_handwritten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40);

}  // namespace
}  // namespace market::bench
