// The cheque portfolio of a large shop: 20,000 items of 1,000 customers, in a shop whose
// accounts hold 200,000 cash movements. The list reads the 2,000 earliest due (all, or those
// still held) with their parties' names; a bounce of a cashed cheque finds the collection it
// takes back among the movements and books the reversal, the ledger entry and the instalments.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/storage_fixture.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/money/checks/check_action.hpp"
#include "market/services/money/checks/check_list.hpp"

namespace market::bench {
namespace {

constexpr const char* ORG = "6d5c4b3a-2f1e-4d0c-9b8a-7f6e5d4c3b2a";
constexpr const char* BRANCH = "2a3b4c5d-6e7f-4a8b-9c0d-1e2f3a4b5c6d";
constexpr const char* BANK = "7e6d5c4b-3a2f-4e1d-8c0b-9a8f7e6d5c4b";
constexpr int PARTIES = 1'000;
constexpr int ITEMS = 20'000;
constexpr int MOVES = 200'000;

std::string party_id(int n) {
  return "musteri-" + std::to_string(n);
}
std::string item_id(int n) {
  return "cek-" + std::to_string(n);
}
std::string day(int n) {
  const int month = n % 12 + 1;
  const int dom = n % 28 + 1;
  return "2027-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-" +
         std::string(dom < 10 ? "0" : "") + std::to_string(dom);
}

// The shop's older movements, then every other item cashed into the bank.
db::Database& shop() {
  static db::Database& database = []() -> db::Database& {
    db::Database& out = *sqlite_database(false);
    db::Session s(out);
    add_row(s, db::models::cash_accounts(), ORG,
            {{"id", BANK}, {"branch_id", BRANCH}, {"name", "Banka"}, {"kind", "banka"}});
    for (int p = 0; p < PARTIES; ++p) {
      add_row(s, db::models::parties(), ORG,
              {{"id", party_id(p)}, {"name", "Müşteri " + std::to_string(p)}});
    }
    for (int m = 0; m < MOVES - ITEMS / 2; ++m) {
      add_row(s, db::models::cash_moves(), ORG,
              {{"branch_id", BRANCH},
               {"account_id", BANK},
               {"amount", 100},
               {"kind", "satis"},
               {"date", "2026-10-01T10:00:00"}});
      if ((m + 1) % 5000 == 0) s.commit();
    }
    for (int i = 0; i < ITEMS; ++i) {
      add_row(s, db::models::checks(), ORG,
              {{"id", item_id(i)},
               {"branch_id", BRANCH},
               {"party_id", party_id(i % PARTIES)},
               {"amount", 5000},
               {"due_date", day(i)},
               {"status", i % 2 == 0 ? "tahsil" : "portfoy"},
               {"date", "2026-11-01T10:00:00"}});
      if (i % 2 == 0) {
        add_row(s, db::models::cash_moves(), ORG,
                {{"branch_id", BRANCH},
                 {"account_id", BANK},
                 {"amount", 5000},
                 {"kind", "cek_tahsil"},
                 {"method", "cek"},
                 {"date", "2026-11-02T10:00:00"},
                 {"check_id", item_id(i)}});
      }
      if ((i + 1) % 1000 == 0) s.commit();
    }
    s.commit();
    return out;
  }();
  return database;
}

void list(benchmark::State& state, const std::string& status) {
  shop();  // built once, before the timing
  for (auto _ : state) {
    db::Session session(shop());
    services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Kasiyer", "cashier", {}};
    benchmark::DoNotOptimize(services::list_checks(ctx, status));
  }
}

void BM_list_checks_earliest_due(benchmark::State& state) {
  list(state, "");
}
BENCHMARK(BM_list_checks_earliest_due)->Unit(benchmark::kMillisecond);

void BM_list_checks_held(benchmark::State& state) {
  list(state, "portfoy");
}
BENCHMARK(BM_list_checks_held)->Unit(benchmark::kMillisecond);

// Each round bounces another cashed item; the rounds stay below the cashed ones.
void BM_bounce_of_a_cashed_cheque(benchmark::State& state) {
  shop();
  int round = 0;
  for (auto _ : state) {
    db::Session session(shop());
    services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Kasiyer", "cashier", {"check.manage"}};
    services::CheckActionRequest bounce;
    bounce.action = "karsiliksiz";
    benchmark::DoNotOptimize(
        services::check_action(ctx, item_id(2 * (round++ % (ITEMS / 2))), bounce));
  }
}
BENCHMARK(BM_bounce_of_a_cashed_cheque)->Unit(benchmark::kMicrosecond)->Iterations(2'000);

}  // namespace
}  // namespace market::bench
