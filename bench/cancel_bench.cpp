// Cancelling a 20-line credit sale through the operation (permission, checks, the session's
// stamping, audit entry and the reply) against hand-prepared SQLite statements that make the
// same changes in one transaction: every movement row marked deleted with its own clock value
// and sequence number, the document's status, note and reporting statuses, the audit entry,
// the sequence counter and the last clock value.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/sqlite_statement.hpp"
#include "bench/support/storage_fixture.hpp"
#include "market/core/security/uid.hpp"
#include "market/core/time/hlc.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"
#include "market/services/returns/cancel_doc.hpp"

namespace market::bench {
namespace {

constexpr const char* ORG = "5b0c0a52-4d7e-4f33-9a55-8f1e2c3d4b5a";
constexpr const char* BRANCH = "7f3d2c1b-0a9e-4d8c-b7a6-5e4f3a2b1c0d";
constexpr const char* PARTY = "e1d2c3b4-a596-4877-8899-aabbccddeeff";
constexpr int LINES = 20;

// Creates a row with the shared organisation and branch and registers it with the session. These
// two are set first, so an entry in `fields` for the same column would win. The caller has to
// commit.
db::RowPtr add(db::Session& s, const db::Table& table,
               std::initializer_list<std::pair<const char*, db::Value>> fields) {
  db::RowPtr row = s.add(db::Row::create(table));
  row->set("org_id", ORG);
  row->set("branch_id", BRANCH);
  for (const auto& [column, value] : fields) row->set(column, value);
  return row;
}

// A committed 20-line sale to a party, half paid in cash, half on one instalment.
std::string write_sale(db::Database& database) {
  db::Session s(database);
  const char* date = "2026-11-08T14:22:05";
  // The amounts agree with the rows below: 20 lines of 10000 make the total of 200000, split into
  // 100000 paid and 100000 credit. The document's id is readable before the commit, which lets the
  // lines and movements refer to it within the same transaction.
  const db::RowPtr doc = add(s, db::models::documents(),
                             {{"doc_type", "satis"},
                              {"no", "STF0811202600017"},
                              {"date", date},
                              {"party_id", PARTY},
                              {"party_name", "Mehmet Yılmaz"},
                              {"warehouse_id", "w-1"},
                              {"total", 200000},
                              {"paid", 100000},
                              {"credit", 100000},
                              {"bku_status", "bekliyor"}});
  // Each line gets a stock movement of the opposite sign. Quantities are in thousandths, so 1000
  // at a price of 10000 gives a line total of 10000.
  for (int i = 0; i < LINES; ++i) {
    const std::string product = "p-" + std::to_string(i);
    add(s, db::models::doc_lines(),
        {{"doc_id", doc->id()},
         {"product_id", product},
         {"name", "Domates tohumu 100 g"},
         {"qty", 1000},
         {"price", 10000},
         {"total", 10000},
         {"sort", i}});
    add(s, db::models::stock_moves(),
        {{"product_id", product},
         {"warehouse_id", "w-1"},
         {"qty", -1000},
         {"kind", "satis"},
         {"doc_id", doc->id()},
         {"date", date}});
  }
  add(s, db::models::cash_moves(),
      {{"account_id", "a-1"},
       {"amount", 100000},
       {"kind", "satis"},
       {"date", date},
       {"doc_id", doc->id()}});
  // The full sale is booked to the party, then the cash part is taken off again: 200000 - 100000
  // leaves 100000 owed, the amount of the single instalment.
  add(s, db::models::ledger(),
      {{"party_id", PARTY},
       {"amount", 200000},
       {"kind", "satis"},
       {"date", date},
       {"doc_id", doc->id()}});
  add(s, db::models::ledger(),
      {{"party_id", PARTY},
       {"amount", -100000},
       {"kind", "tahsilat"},
       {"date", date},
       {"doc_id", doc->id()}});
  add(s, db::models::installments(),
      {{"party_id", PARTY}, {"doc_id", doc->id()}, {"due_date", "2026-12-08"}, {"amount", 100000}});
  s.commit();
  return doc->id();
}

void BM_cancel_20_line_sale_operation(benchmark::State& state) {
  db::Database& database = *sqlite_database(false);
  for (auto _ : state) {
    // Cancelling uses the sale up, so every iteration needs a fresh one. Writing it is kept out of
    // the measured time.
    state.PauseTiming();
    const std::string id = write_sale(database);
    state.ResumeTiming();
    // Opening the session and building the context are timed too, as part of what one cancellation
    // costs.
    db::Session session(database);
    services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Kasa 1", "owner", {"sale.cancel"}};
    benchmark::DoNotOptimize(services::cancel_doc(ctx, id, "Yanlış fiş"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_cancel_20_line_sale_operation)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_cancel_20_line_sale_handwritten(benchmark::State& state) {
  db::Database& database = *sqlite_database(false);
  // A separate raw connection to the same database. The sales are still written through the
  // session layer, and are committed before this connection looks for them.
  sqlite3* db = open_as_the_program(database.url());
  const std::vector<std::string> tables = {"stock_moves", "ledger", "cash_moves", "installments"};
  // Both lists run parallel to `tables`: entry t of each belongs to table t. Holding the
  // statements by pointer lets the vectors grow without moving a Statement.
  std::vector<std::unique_ptr<Statement>> select_rows, mark_deleted;
  for (const std::string& table : tables) {
    // A table name cannot be a bound parameter, so it is joined into the text, and each table has
    // its own statement, prepared once outside the loop.
    select_rows.push_back(std::make_unique<Statement>(
        db, "SELECT id FROM " + table + " WHERE doc_id = ? AND deleted = 0"));
    // Values are handed to bind as text, so the sequence number is cast back to an integer before
    // it is stored.
    mark_deleted.push_back(std::make_unique<Statement>(
        db,
        "UPDATE " + table +
            " SET deleted = 1, hlc = ?, updated_at = ?, seq = CAST(? AS INTEGER) WHERE id = ?"));
  }
  Statement read_doc(db, "SELECT status FROM documents WHERE id = ? AND deleted = 0");
  Statement returns(db,
                    "SELECT id FROM documents WHERE ref_doc_id = ? AND status <> 'iptal' AND "
                    "deleted = 0");
  Statement close_doc(db,
                      "UPDATE documents SET status = 'iptal', note = ?, bku_status = 'yok', "
                      "hlc = ?, updated_at = ?, seq = CAST(? AS INTEGER) WHERE id = ?");
  Statement audit(db,
                  "INSERT INTO audit_log (id, org_id, branch_id, hlc, deleted, seq, created_at, "
                  "updated_at, user_name, action, entity, entity_id, detail) VALUES (?, ?, ?, ?, "
                  "0, CAST(? AS INTEGER), ?, ?, 'Kasa 1', 'iptal', 'documents', ?, ?)");
  // RETURNING gives the counter after the addition, so one statement both reserves a block of
  // numbers and reports where it ends.
  Statement next_seq(
      db, "UPDATE seq_counter SET value = value + ? WHERE name = 'main' RETURNING value");
  Statement last_clock(db,
                       "INSERT INTO kv (key, value) VALUES ('hlc_last', ?) ON CONFLICT (key) DO "
                       "UPDATE SET value = excluded.value");
  for (auto _ : state) {
    state.PauseTiming();
    const std::string id = write_sale(database);
    state.ResumeTiming();
    // Takes the write lock at once, so no other writer can change the sale between the checks
    // below and the updates.
    ok(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    // The result must be exactly one value, "tamam". A missing or deleted document gives an empty
    // list and fails here as well as one with another status.
    if (read_doc.bind({id}).run() != std::vector<std::string>{"tamam"}) {
      throw std::runtime_error("sale missing");
    }
    // Only returns that are neither cancelled nor deleted stand in the way of the cancellation.
    if (!returns.bind({id}).run().empty()) throw std::runtime_error("sale has returns");
    std::vector<std::vector<std::string>> ids;
    std::size_t changed = 2;  // the document and the audit entry
    // The ids are read before anything is updated, because the number of changed rows must be
    // known to reserve the sequence block. For this sale it is 2 + 20 stock + 2 ledger + 1 cash +
    // 1 instalment = 26.
    for (auto& select : select_rows) {
      ids.push_back(select->bind({id}).run());
      changed += ids.back().size();
    }
    // Steps back to the value before the reservation, so that ++seq hands out the block from its
    // first number. With the counter at 1000 and 26 changes, 1026 comes back, seq starts at 1000
    // and the rows get 1001 to 1026.
    std::int64_t seq = std::stoll(next_seq.bind({std::to_string(changed)}).run().front()) -
                       static_cast<std::int64_t>(changed);
    const std::string now = core::now_iso();
    std::string hlc;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      // All rows share one `now`, but each takes its own clock tick and its own sequence number,
      // as the session's stamping would give them.
      for (const std::string& row : ids[t]) {
        hlc = core::hlc::clock().tick();
        mark_deleted[t]->bind({hlc, now, std::to_string(++seq), row}).run();
      }
    }
    // The document and the audit entry use up the last two reserved numbers. Adding another write
    // here means raising the starting value of `changed` too.
    hlc = core::hlc::clock().tick();
    close_doc.bind({"İPTAL: Yanlış fiş", hlc, now, std::to_string(++seq), id}).run();
    hlc = core::hlc::clock().tick();
    audit
        .bind({core::uid(), ORG, BRANCH, hlc, std::to_string(++seq), now, now, id,
               "STF0811202600017: Yanlış fiş"})
        .run();
    // `hlc` now holds the audit entry's tick, the latest of this transaction. It is stored before
    // the commit, so the saved clock value and the rows stamped with it become visible together.
    last_clock.bind({hlc}).run();
    ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_cancel_20_line_sale_handwritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace market::bench
