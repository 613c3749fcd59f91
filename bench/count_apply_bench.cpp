// Applying a 5,000-line stock count in a shop of 100,000 products and 1,000,000 movements,
// through the operation (lock, lot sums, per-lot bookings, stamping, audit, the detail read
// after the movements) against hand-prepared SQLite statements that write the same
// movements, the count's status and the audit entry in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/support/sqlite_statement.hpp"
#include "bench/support/storage_fixture.hpp"
#include "market/core/security/uid.hpp"
#include "market/core/time/hlc.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/stock/count_apply.hpp"

namespace market::bench {
namespace {

constexpr const char* ORG = "5b0c0a52-4d7e-4f33-9a55-8f1e2c3d4b5a";
constexpr const char* BRANCH = "7f3d2c1b-0a9e-4d8c-b7a6-5e4f3a2b1c0d";
constexpr const char* WAREHOUSE = "0d1c2b3a-4f5e-4d6c-8b7a-9e8f7a6b5c4d";
constexpr int PRODUCTS = 100'000;
constexpr int MOVES_PER_PRODUCT = 10;
constexpr int LINES = 5'000;
constexpr int BATCH = 10'000;
// Every product holds lot "L0" and "L1" with 5 receipts of 2 units each.
constexpr std::int64_t LOT_STOCK = 5 * 2000;

std::string product_id(int n) {
  return "p-" + std::to_string(n);
}

// Adds a row under the shared organisation. The branch is not filled in, so callers pass it for
// the tables that need it.
db::RowPtr add(db::Session& s, const db::Table& table,
               std::initializer_list<std::pair<const char*, db::Value>> fields) {
  return add_row(s, table, ORG, fields);
}

// Fills the database on the first call and hands the same one to both benchmarks afterwards. The
// first call takes long, and falls in open_count or in setup, outside the measured time.
db::Database& shop() {
  static db::Database& database = []() -> db::Database& {
    db::Database& out = *sqlite_database(false);
    db::Session s(out);
    add(s, db::models::warehouses(), {{"id", WAREHOUSE}, {"branch_id", BRANCH}, {"name", "Ana"}});
    s.commit();
    // Products get ids made from their number, so counts and handwritten movements can name them
    // without a lookup.
    for (int p = 0; p < PRODUCTS; ++p) {
      add(s, db::models::products(),
          {{"id", product_id(p)}, {"name", "Ürün " + std::to_string(p)}});
      // Even movements go to L0 and odd ones to L1, so each lot gets five receipts of 2000, the
      // 10000 in LOT_STOCK.
      for (int m = 0; m < MOVES_PER_PRODUCT; ++m) {
        add(s, db::models::stock_moves(),
            {{"branch_id", BRANCH},
             {"product_id", product_id(p)},
             {"warehouse_id", WAREHOUSE},
             {"qty", 2000},
             {"kind", "alis"},
             {"lot", m % 2 == 0 ? "L0" : "L1"},
             {"skt", m % 2 == 0 ? "2027-03-01" : "2027-09-01"},
             {"date", "2026-10-01T09:00:00"}});
      }
      // Commits after every 1000 products, that is 10,000 movements plus the 1000 product rows,
      // which keeps the number of pending rows in the session bounded.
      if ((p + 1) % (BATCH / MOVES_PER_PRODUCT) == 0) s.commit();
    }
    s.commit();
    return out;
  }();
  return database;
}

// An open count of lot L0 of the next 5,000 products, each counted one unit short.
std::string open_count(int round) {
  db::Session s(shop());
  nlohmann::json lines = nlohmann::json::array();
  for (int i = 0; i < LINES; ++i) {
    // Round 0 covers products 0 to 4999, round 1 covers 5000 to 9999, and so on; after 20 rounds
    // the numbers wrap round to products already counted.
    const int p = (round * LINES + i) % PRODUCTS;
    // 9000 counted against 10000 in stock gives a difference of -1000 on every line, the quantity
    // the handwritten insert has in its text.
    lines.push_back({{"product_id", product_id(p)}, {"lot", "L0"}, {"counted", LOT_STOCK - 1000}});
  }
  const db::RowPtr count = add(s, db::models::stock_counts(),
                               {{"branch_id", BRANCH},
                                {"warehouse_id", WAREHOUSE},
                                {"date", "2026-11-08T09:00:00"},
                                {"lines", lines}});
  s.commit();
  return count->id();
}

// Rounds stay below PRODUCTS / LINES so that every round counts products at their full stock.
constexpr int ROUNDS = 5;

void BM_apply_5000_line_count_operation(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string cid = open_count(round++);
    state.ResumeTiming();
    db::Session session(shop());
    services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Depocu", "owner", {"stock.manage"}};
    benchmark::DoNotOptimize(services::count_apply(ctx, cid, false));
  }
  // Counts lines and not whole counts, so the reported rate is lines applied per second.
  state.SetItemsProcessed(state.iterations() * LINES);
}
// The iteration count is fixed because each pass uses up 5000 products. Left to the library, it
// could run past 20 rounds and meet products whose stock has already been corrected.
BENCHMARK(BM_apply_5000_line_count_operation)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(ROUNDS);

// Writes the result of a count whose differences are known beforehand: it neither reads the
// count's lines nor sums any lot, so it is a floor for the write cost.
void BM_apply_5000_line_count_handwritten(benchmark::State& state) {
  sqlite3* db = open_as_the_program(shop().url());
  // Only what varies per row is bound. The quantity, lot and expiry date in the text must stay in
  // step with open_count and with the receipts in shop().
  Statement move(db,
                 "INSERT INTO stock_moves (id, org_id, branch_id, hlc, deleted, seq, created_at, "
                 "updated_at, product_id, warehouse_id, qty, kind, unit_cost, lot, skt, serials, "
                 "doc_id, date, note, user_name) VALUES (?, ?, ?, ?, 0, CAST(? AS INTEGER), ?, ?, "
                 "?, ?, -1000, 'sayim', 0, 'L0', '2027-03-01', '[]', ?, ?, 'Sayım farkı', "
                 "'Depocu')");
  Statement close_count(db,
                        "UPDATE stock_counts SET status = 'uygulandi', hlc = ?, updated_at = ?, "
                        "seq = CAST(? AS INTEGER) WHERE id = ?");
  Statement audit(db,
                  "INSERT INTO audit_log (id, org_id, branch_id, hlc, deleted, seq, created_at, "
                  "updated_at, user_name, action, entity, entity_id, detail) VALUES (?, ?, ?, ?, "
                  "0, CAST(? AS INTEGER), ?, ?, 'Depocu', 'sayim', 'stock_counts', ?, "
                  "'5000 kalem')");
  Statement next_seq(
      db, "UPDATE seq_counter SET value = value + ? WHERE name = 'main' RETURNING value");
  Statement last_clock(db,
                       "INSERT INTO kv (key, value) VALUES ('hlc_last', ?) ON CONFLICT (key) DO "
                       "UPDATE SET value = excluded.value");
  // The operation takes rounds 0 to 4, products 0 to 24,999; these passes take rounds 5 to 9,
  // products 25,000 to 49,999.
  int round = ROUNDS;  // after the operation's rounds, on products not yet counted
  for (auto _ : state) {
    state.PauseTiming();
    const std::string cid = open_count(round++);
    state.ResumeTiming();
    // Takes the write lock up front, so all 5002 changes go into one transaction with no other
    // writer in between.
    ok(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    // One movement per line, plus the count itself and the audit entry.
    const std::int64_t changed = LINES + 2;
    // Reserves the whole block in one update, then goes back to its start. With the counter at
    // 1000, 6002 is returned, seq begins at 1000, and the rows get 1001 to 6002.
    std::int64_t seq = std::stoll(next_seq.bind({std::to_string(changed)}).run().front()) - changed;
    const std::string now = core::now_iso();
    const std::string date = "2026-11-08T10:00:00";
    std::string hlc;
    for (int i = 0; i < LINES; ++i) {
      hlc = core::hlc::clock().tick();
      // `round` was already increased when the count was opened, hence the minus one: in the first
      // pass it is 6, and (6 - 1) * 5000 starts at product 25,000, the first one in this count.
      move.bind({core::uid(), ORG, BRANCH, hlc, std::to_string(++seq), now, now,
                 product_id(((round - 1) * LINES + i) % PRODUCTS), WAREHOUSE, cid, date})
          .run();
    }
    // The count and the audit entry come after the movements and take the last two numbers of the
    // block.
    hlc = core::hlc::clock().tick();
    close_count.bind({hlc, now, std::to_string(++seq), cid}).run();
    hlc = core::hlc::clock().tick();
    audit.bind({core::uid(), ORG, BRANCH, hlc, std::to_string(++seq), now, now, cid}).run();
    // Stores the audit entry's tick, the latest one handed out here, in the same transaction as
    // the rows that carry it.
    last_clock.bind({hlc}).run();
    ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_apply_5000_line_count_handwritten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(ROUNDS);

}  // namespace
}  // namespace market::bench
