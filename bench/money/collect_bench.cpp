// A collection that settles instalments, in a shop of 2,000 customers each paying a credit sale
// off in 36 monthly instalments: through the operation (permission, party, default drawer,
// lock, open instalments, stamping, audit, the balance afterwards) against hand-prepared
// SQLite statements that read the same party, drawer and open instalments and write the same
// cash movement, ledger entry, instalment updates and audit entry in one transaction.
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
#include "market/services/money/cash/collect.hpp"

namespace market::bench {
namespace {

constexpr const char* ORG = "3c2b1a09-8f7e-4d6c-9b5a-4f3e2d1c0b9a";
constexpr const char* BRANCH = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
constexpr const char* DRAWER = "1f2e3d4c-5b6a-4978-8a6b-5c4d3e2f1a0b";
constexpr int PARTIES = 2'000;
constexpr int INSTALMENTS = 36;
// The 36 instalments of 1,000 add up to the 36,000 of a party's opening ledger entry, and 24
// collections of 1,500 use them up exactly.
constexpr std::int64_t INSTALMENT = 1000;
// Each collection settles one and a half instalments; a party is visited every PARTIES
// collections, so twenty-four runs of the rounds below never run out of open instalments.
constexpr std::int64_t COLLECTED = 1500;
// Equal to PARTIES, so one run of a benchmark visits each party once.
constexpr int ROUNDS = 2'000;

std::string party_id(int n) {
  return "musteri-" + std::to_string(n);
}

// The 5th of the month `i` months after January 2026.
std::string due_date(int i) {
  // The year moves on every twelve months: i = 13 gives month 2 of 2027, "2027-02-05". The padded
  // month keeps text order equal to date order, which the ORDER BY due_date below relies on.
  const int month = i % 12 + 1;
  return std::to_string(2026 + i / 12) + (month < 10 ? "-0" : "-") + std::to_string(month) + "-05";
}

db::Database& shop() {
  // Built on the first call and shared afterwards, so a benchmark finds the payments that earlier
  // rounds have left in it.
  static db::Database& database = []() -> db::Database& {
    db::Database& out = *sqlite_database(false);
    db::Session s(out);
    add_row(s, db::models::cash_accounts(), ORG,
            {{"id", DRAWER}, {"branch_id", BRANCH}, {"name", "Merkez kasa"}, {"is_default", true}});
    for (int p = 0; p < PARTIES; ++p) {
      add_row(s, db::models::parties(), ORG,
              {{"id", party_id(p)}, {"name", "Müşteri " + std::to_string(p)}});
      // Debt is positive in the ledger and a collection is negative, so the sum of a party's
      // entries is what it still owes.
      add_row(s, db::models::ledger(), ORG,
              {{"branch_id", BRANCH},
               {"party_id", party_id(p)},
               {"amount", INSTALMENTS * INSTALMENT},
               {"kind", "satis"},
               {"date", "2026-01-05T10:00:00"}});
      for (int i = 0; i < INSTALMENTS; ++i) {
        add_row(s, db::models::installments(), ORG,
                {{"branch_id", BRANCH},
                 {"party_id", party_id(p)},
                 {"no", i + 1},
                 {"due_date", due_date(i)},
                 {"amount", INSTALMENT}});
      }
      // Each party brings 38 rows, so a transaction holds about 7,600. The commit after the loop
      // covers a party count that is not a multiple of 200.
      if ((p + 1) % 200 == 0) s.commit();
    }
    s.commit();
    return out;
  }();
  return database;
}

void BM_collect_settling_instalments_operation(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    // Each round opens its own session, so that cost is part of the operation's figure.
    db::Session session(shop());
    services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Kasiyer", "cashier", {"cash.manage"}};
    services::CollectRequest request;
    request.party_id = party_id(round++ % PARTIES);
    request.amount = COLLECTED;
    benchmark::DoNotOptimize(services::collect(ctx, request));
  }
  state.SetItemsProcessed(state.iterations());
}
// The count is fixed because every round uses up open instalments; a count chosen by the library
// would leave the two sides with different amounts of work. Real time also includes waiting for
// the disk at commit, which CPU time leaves out.
BENCHMARK(BM_collect_settling_instalments_operation)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(ROUNDS);

// The statements of one collection, prepared once.
struct HandWritten {
  // Values are bound as text, hence the CASTs on amounts and sequence numbers. `open` packs id,
  // open amount and paid amount into one column, such as "abc:1000:0", which the caller splits at
  // the colons, so an id must not contain one.
  explicit HandWritten(sqlite3* db)
      : party(db, "SELECT name FROM parties WHERE id = ? AND org_id = ? AND deleted = 0"),
        drawer(db,
               "SELECT id FROM cash_accounts WHERE org_id = ? AND deleted = 0 AND kind = 'kasa' "
               "AND active = 1 ORDER BY is_default DESC, created_at LIMIT 1"),
        open(db,
             "SELECT id || ':' || (amount - COALESCE(paid, 0)) || ':' || COALESCE(paid, 0) FROM "
             "installments WHERE org_id = ? AND deleted = 0 AND party_id = ? AND COALESCE(paid, "
             "0) < amount ORDER BY due_date, no"),
        move(db,
             "INSERT INTO cash_moves (id, org_id, branch_id, hlc, deleted, seq, created_at, "
             "updated_at, account_id, amount, kind, method, date, party_id, doc_id, category_id, "
             "transfer_id, description, user_name) VALUES (?, ?, ?, ?, 0, CAST(? AS INTEGER), ?, "
             "?, ?, CAST(? AS INTEGER), 'tahsilat', 'nakit', ?, ?, NULL, NULL, NULL, ?, "
             "'Kasiyer')"),
        entry(db,
              "INSERT INTO ledger (id, org_id, branch_id, hlc, deleted, seq, created_at, "
              "updated_at, party_id, amount, kind, date, due_date, doc_id, cash_move_id, "
              "check_id, description, fx_code, fx_amount, user_name) VALUES (?, ?, ?, ?, 0, "
              "CAST(? AS INTEGER), ?, ?, ?, CAST(? AS INTEGER), 'tahsilat', ?, NULL, NULL, ?, "
              "NULL, 'Tahsilat', '', 0, 'Kasiyer')"),
        settle(db,
               "UPDATE installments SET paid = CAST(? AS INTEGER), hlc = ?, updated_at = ?, seq = "
               "CAST(? AS INTEGER) WHERE id = ?"),
        audit(db,
              "INSERT INTO audit_log (id, org_id, branch_id, hlc, deleted, seq, created_at, "
              "updated_at, user_name, action, entity, entity_id, detail) VALUES (?, ?, ?, ?, 0, "
              "CAST(? AS INTEGER), ?, ?, 'Kasiyer', 'tahsilat', 'parties', ?, ?)"),
        balance(db,
                "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE org_id = ? AND deleted = 0 AND "
                "party_id = ?"),
        next_seq(db,
                 "UPDATE seq_counter SET value = value + ? WHERE name = 'main' RETURNING value"),
        last_clock(db,
                   "INSERT INTO kv (key, value) VALUES ('hlc_last', ?) ON CONFLICT (key) DO "
                   "UPDATE SET value = excluded.value") {}

  // Members are initialised in this order, whatever the order of the constructor's list, so keep
  // the two alike.
  Statement party, drawer, open, move, entry, settle, audit, balance, next_seq, last_clock;
};

// One collection of COLLECTED from `pid`, as the operation writes it.
void collect_by_hand(sqlite3* db, HandWritten& sql, const std::string& pid) {
  // front() needs a row: the party and an active drawer must exist before this is called.
  const std::string name = sql.party.bind({pid, ORG}).run().front();
  const std::string account = sql.drawer.bind({ORG}).run().front();
  // Takes the write lock before the open instalments are read, so no other writer can change
  // `paid` between that read and the updates below.
  ok(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
  struct Settled {
    std::string id;
    std::int64_t paid;
  };
  std::vector<Settled> settled;
  std::int64_t left = COLLECTED;
  // Oldest due first. With 1,500 to place on two untouched instalments, the first takes 1,000 and
  // the second 500; the party's next collection takes the remaining 500 and then 1,000 of the
  // third. `paid` holds the new total, not the increase.
  for (const std::string& row : sql.open.bind({ORG, pid}).run()) {
    if (left <= 0) break;
    const auto first = row.find(':');
    const auto second = row.find(':', first + 1);
    const std::int64_t open = std::stoll(row.substr(first + 1, second - first - 1));
    const std::int64_t taken = std::min(left, open);
    settled.push_back({row.substr(0, first), std::stoll(row.substr(second + 1)) + taken});
    left -= taken;
  }
  // The cash movement, the ledger entry and the audit entry, plus one update for each instalment
  // touched.
  const std::int64_t changed = 3 + static_cast<std::int64_t>(settled.size());
  // Reserves the whole block of numbers in one update. If the counter goes from 100 to 105 for
  // five rows, seq starts at 100 and the ++seq below hands out 101 to 105. A row added here must
  // also be counted in `changed`.
  std::int64_t seq =
      std::stoll(sql.next_seq.bind({std::to_string(changed)}).run().front()) - changed;
  const std::string now = core::now_iso();
  const std::string date = "2026-11-08T10:00:00";
  // Kept in a variable because the ledger entry refers to the movement by this id.
  const std::string move_id = core::uid();
  std::string hlc = core::hlc::clock().tick();
  sql.move
      .bind({move_id, ORG, BRANCH, hlc, std::to_string(++seq), now, now, account,
             std::to_string(COLLECTED), date, pid, "Tahsilat — " + name})
      .run();
  hlc = core::hlc::clock().tick();
  sql.entry
      .bind({core::uid(), ORG, BRANCH, hlc, std::to_string(++seq), now, now, pid,
             std::to_string(-COLLECTED), date, move_id})
      .run();
  hlc = core::hlc::clock().tick();
  // The "15,00" is fixed text for COLLECTED's 1500, so the two must change together.
  sql.audit
      .bind({core::uid(), ORG, BRANCH, hlc, std::to_string(++seq), now, now, pid,
             name + " 15,00 ₺ nakit"})
      .run();
  for (const Settled& s : settled) {
    hlc = core::hlc::clock().tick();
    sql.settle.bind({std::to_string(s.paid), hlc, now, std::to_string(++seq), s.id}).run();
  }
  // Stores the last tick drawn, so this has to follow the instalment updates, which each draw one.
  sql.last_clock.bind({hlc}).run();
  ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  benchmark::DoNotOptimize(sql.balance.bind({ORG, pid}).run());
}

void BM_collect_settling_instalments_handwritten(benchmark::State& state) {
  sqlite3* db = open_as_the_program(shop().url());
  {
    // The inner scope ends the statements before sqlite3_close, which refuses a connection that
    // still has unfinalised ones.
    HandWritten sql(db);
    // After the operation's rounds, so both settle instalments in the same state.
    int round = ROUNDS;
    // 2,000 % 2,000 is 0, so the parties come in the same order as in the operation's rounds.
    for (auto _ : state) collect_by_hand(db, sql, party_id(round++ % PARTIES));
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_collect_settling_instalments_handwritten)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(ROUNDS);

}  // namespace
}  // namespace market::bench
