// Loading 10,000 products into row objects against a bare sqlite3_step loop that reads every
// column of every row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "bench/support/storage_fixture.hpp"
#include "market/db/models/master.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace market::bench {
namespace {

constexpr int PRODUCTS = 10'000;

// Both benchmarks call this. Since sqlite_database hands back the same object for the whole
// process, the rows are inserted on the first call and later calls find the count already at
// PRODUCTS and skip the loop.
db::Database& stocked_database() {
  db::Database& database = *sqlite_database(false);
  db::Session s(database);
  if (s.query(db::models::products()).count() < PRODUCTS) {
    for (int i = 0; i < PRODUCTS; ++i) {
      db::RowPtr p = s.add(db::Row::create(db::models::products()));
      p->set("name", "Ürün " + std::to_string(i));
      // Consecutive numbers keep the barcodes distinct and 13 digits long: i = 42 gives
      // "8690000000042".
      p->set("barcode", std::to_string(8690000000000LL + i));
      p->set("org_id", "5b0c0a52-4d7e-4f33-9a55-8f1e2c3d4b5a");
      p->set("sale_price", 1000 + i);
      p->set("buy_price", 700 + i);
      p->set("brand", "Tarım A.Ş.");
    }
    s.commit();
  }
  return database;
}

// With `free_rows` the rows' destruction (and the session's) is timed too; without it only
// the loading is, as in the bare loop, which frees nothing.
void BM_load_products_rows(benchmark::State& state) {
  const bool free_rows = state.range(0) != 0;
  db::Database& database = stocked_database();
  for (auto _ : state) {
    // The optional lets the session be destroyed at s.reset(), inside the paused stretch, rather
    // than at the end of the loop body, where timing has resumed. Every iteration also starts with
    // a new session.
    std::optional<db::Session> s(std::in_place, database);
    std::vector<db::RowPtr> rows = s->query(db::models::products()).all();
    benchmark::DoNotOptimize(rows.data());
    if (!free_rows) state.PauseTiming();
    rows.clear();
    s.reset();
    if (!free_rows) state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * PRODUCTS);
}
BENCHMARK(BM_load_products_rows)
    ->ArgName("free_rows")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_load_products_bare_step(benchmark::State& state) {
  const std::string url = stocked_database().url();
  sqlite3* db = nullptr;
  sqlite3_open(url.substr(url.find("://") + 4).c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, db::select_sql(db::models::products()).c_str(), -1, &stmt, nullptr);
  const int width = sqlite3_column_count(stmt);
  for (auto _ : state) {
    // Every value read feeds this sum, which is handed to DoNotOptimize, so the compiler cannot
    // drop the column reads as unused.
    std::int64_t sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < width; ++i) {
        // SQLite types each value rather than each column, so the type is asked per cell. NULLs
        // fall to the default and add nothing.
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER:
            sum += sqlite3_column_int64(stmt, i);
            break;
          case SQLITE_FLOAT:
            sum += static_cast<std::int64_t>(sqlite3_column_double(stmt, i));
            break;
          case SQLITE_TEXT:
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
            sum += sqlite3_column_bytes(stmt, i);
            break;
          default:
            break;
        }
      }
    }
    // Rewinds the statement so that the next iteration steps from the first row again; it was
    // prepared once, outside the timed loop.
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * PRODUCTS);
}
BENCHMARK(BM_load_products_bare_step)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace market::bench
