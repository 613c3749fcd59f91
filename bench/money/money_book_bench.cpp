// A party's statement over 20,000 ledger entries and the ageing of an organisation of 5,000
// parties and 500,000 entries, through the operations against a hand-written query on its
// own connection with the smallest loop that gives the same figures. SQLite, and PostgreSQL
// when MARKET_TEST_DATABASE_URL names a server.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/sqlite_statement.hpp"
#include "bench/support/storage_fixture.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/postgres/connection.hpp"
#include "market/db/session.hpp"
#include "market/services/money/credit/ageing.hpp"
#include "market/services/money/credit/statement.hpp"

namespace market::bench {
namespace {

constexpr const char* ORG = "3e9f1b2a-7c4d-4e5f-8a9b-0c1d2e3f4a5b";
constexpr const char* BRANCH = "9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d";
constexpr std::int64_t NOV_8_2026 = 1794121200000;  // 10:00 in Istanbul
constexpr int PARTIES = 5'000;
constexpr int BIG_PARTY_ENTRIES = 20'000;
constexpr int ENTRIES = 500'000;
constexpr int BATCH = 10'000;

// Five padded digits give ids of equal length, so they sort as text in the order of their numbers.
std::string party_id(int p) {
  char text[40];
  std::snprintf(text, sizeof text, "party-%05d", p);
  return text;
}

// Party 0 has 20,000 entries; the others share the rest of the 500,000.
int entries_of(int p) {
  // 480,000 entries over 4,999 parties give 96 each with 96 left over, so parties 1 to 96 get 97
  // entries and the others 96. The total is exactly 500,000.
  constexpr int rest = ENTRIES - BIG_PARTY_ENTRIES;
  constexpr int each = rest / (PARTIES - 1);
  return p == 0 ? BIG_PARTY_ENTRIES : each + (p <= rest % (PARTIES - 1) ? 1 : 0);
}

// Days from 1970-01-01 of a date the fixture writes.
std::int64_t days_of(int y, int m, int d) {
  // Counts years from March, so a leap day falls at the end of its year, and splits them into
  // 400-year eras of 146,097 days. 2026-11-08 gives era 5, year 26 and day 252, which is 740,233
  // less 719,468, or 20,765. Years must not be negative, as the division truncates towards zero.
  y -= m <= 2;
  const int era = y / 400, yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097LL + yoe * 365LL + yoe / 4 - yoe / 100 + doy - 719468;
}

// The inverse of days_of. The terms in `yoe` take out the leap days before the division by 365,
// and `mp` counts months from March, so January and February (10 and 11) belong to the next
// calendar year. 20,765 gives year 26 of era 5, mp 8 and day 8: "2026-11-08".
std::string date_text(std::int64_t days) {
  days += 719468;
  const std::int64_t era = days / 146097, doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld",
                static_cast<long long>(yoe + era * 400 + (m <= 2)), static_cast<long long>(m),
                static_cast<long long>(d));
  return text;
}

// Entry k of n: two years of sales with a payment every fourth entry, a third of the sales
// with a due date 30 days on.
void fill(db::Database& database) {
  // Fixes the program's clock, so the data does not depend on the day of the run.
  core::set_wall_clock([] { return NOV_8_2026; });
  db::Session s(database);
  // 2024-11-08 is 730 days before the fixed today. As k stays below n, the offset k * 730 / n is
  // at most 729, so the last entry falls on 2026-11-07 at the latest and dates never go backwards
  // within a party.
  const std::int64_t first = days_of(2024, 11, 8);
  int pending = 0;
  for (int p = 0; p < PARTIES; ++p) {
    db::RowPtr party = s.add(db::Row::create(db::models::parties()));
    party->set("id", party_id(p));
    party->set("org_id", ORG);
    party->set("name", "Cari " + std::to_string(p));
    const int n = entries_of(p);
    for (int k = 0; k < n; ++k) {
      const std::int64_t day = first + static_cast<std::int64_t>(k) * 730 / n;
      const bool payment = k % 4 == 3;
      db::RowPtr row = s.add(db::Row::create(db::models::ledger()));
      row->set("org_id", ORG);
      row->set("branch_id", BRANCH);
      row->set("party_id", party_id(p));
      // Sales run from 1,000 to 13,000 and payments from 1,000 to 7,000. On average four entries
      // add 21,000 and take off 4,000, so plenty of debt stays open for the ageing.
      row->set("amount", payment ? -(k % 7 + 1) * 1000 : (k % 13 + 1) * 1000);
      row->set("kind", payment ? "tahsilat" : "satis");
      row->set("date", date_text(day) + "T10:00:00");
      if (!payment && k % 3 == 0) row->set("due_date", date_text(day + 30));
      // The count runs on across parties; restarted for each one, it would never reach a batch for
      // those with some 96 entries.
      if (++pending == BATCH) {
        s.commit();
        pending = 0;
      }
    }
  }
  s.commit();
}

db::Database& sqlite_book() {
  static db::Database& database = []() -> db::Database& {
    db::Database& out = *sqlite_database(false);
    fill(out);
    return out;
  }();
  return database;
}

// Null when there is no database to use. The static keeps that answer too, and the benchmarks turn
// it into a skip.
db::Database* postgres_book() {
  static db::Database* database = [] {
    db::Database* out = postgres_database(false);
    if (out) fill(*out);
    return out;
  }();
  return database;
}

// The figures both sides must agree on.
struct StatementFigures {
  // The balance after each entry, in order. Comparing the whole list also catches a missing or
  // misplaced entry that leaves the closing balance unchanged.
  std::vector<std::int64_t> running;
  std::int64_t balance = 0;
  bool operator==(const StatementFigures&) const = default;
};

// Both sides must use the keys "rows", "bakiye" and "balance": on a const object, operator[]
// requires the key to exist.
StatementFigures figures_of(const nlohmann::json& statement) {
  StatementFigures out;
  for (const auto& row : statement["rows"])
    out.running.push_back(row["bakiye"].get<std::int64_t>());
  out.balance = statement["balance"].get<std::int64_t>();
  return out;
}

// The hand-written side reads through one of these: rows of `sql` with `params` to `sink`.
using RawQuery =
    std::function<void(const std::string& sql, const std::vector<std::string>& params,
                       const std::function<void(const std::vector<db::Value>&)>& sink)>;

// The returned query keeps only the pointer, so the connection must stay open for as long as the
// query is used.
RawQuery sqlite_raw(sqlite3* db) {
  return [db](const std::string& sql, const std::vector<std::string>& params,
              const std::function<void(const std::vector<db::Value>&)>& sink) {
    sqlite3_stmt* stmt = nullptr;
    ok(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite counts parameters from 1. SQLITE_STATIC makes it read the strings in place, which
      // holds because `params` outlives the statement finalised below.
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_STATIC);
    }
    // One vector serves all rows and each column is overwritten on every step. SQLite's text
    // pointer lasts only until the next step, so a sink must take what it needs during its call.
    std::vector<db::Value> values(static_cast<std::size_t>(sqlite3_column_count(stmt)));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      for (std::size_t c = 0; c < values.size(); ++c) {
        const int at = static_cast<int>(c);
        // Chosen by the type of the stored value, not of the column, since SQLite lets the two
        // differ from row to row.
        switch (sqlite3_column_type(stmt, at)) {
          case SQLITE_INTEGER:
            values[c] = db::Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, at)));
            break;
          case SQLITE_FLOAT:
            values[c] = db::Value(sqlite3_column_double(stmt, at));
            break;
          case SQLITE_NULL:
            values[c] = db::Value();
            break;
          default:
            values[c] = db::Value(
                std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, at)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, at))));
        }
      }
      sink(values);
    }
    // rc holds the code that ended the loop, either SQLITE_DONE or an error. Finalising first
    // releases the statement in both cases.
    sqlite3_finalize(stmt);
    ok(rc, db);
  };
}

// Adapts the connection's row callback to the read-only sink used here, so the same SQL with ?
// placeholders serves both databases. The connection is held by reference and must outlive the
// query.
RawQuery postgres_raw(db::PostgresConnection& connection) {
  return [&connection](const std::string& sql, const std::vector<std::string>& params,
                       const std::function<void(const std::vector<db::Value>&)>& sink) {
    db::Params bound(params.begin(), params.end());
    const db::RowSink each = [&sink](std::vector<db::Value>& values) { sink(values); };
    connection.run(sql, bound, &each, nullptr);
  };
}

// object_of pairs these names with the values of a SELECT * by position, so the model must list
// its columns in the order the database table has them.
std::vector<std::string> column_names(const db::Table& table) {
  std::vector<std::string> out;
  for (const db::Column& column : table.columns()) out.push_back(column.name);
  return out;
}

nlohmann::json object_of(const std::vector<std::string>& columns,
                         const std::vector<db::Value>& values) {
  nlohmann::json out = nlohmann::json::object();
  for (std::size_t c = 0; c < columns.size(); ++c) out[columns[c]] = values[c].to_json();
  return out;
}

// The statement by hand: the party, its entries in order with the running balance, and its
// open instalments.
nlohmann::json statement_by_hand(const RawQuery& query, const std::string& party) {
  // The names are looked up on the first call, which is the check made before the timed loop.
  static const std::vector<std::string> party_columns = column_names(db::models::parties());
  static const std::vector<std::string> columns = column_names(db::models::ledger());
  nlohmann::json out = nlohmann::json::object();
  query("SELECT * FROM parties WHERE id = ? AND org_id = ? AND deleted = false", {party, ORG},
        [&](const std::vector<db::Value>& v) { out["party"] = object_of(party_columns, v); });
  // The running balance depends on the query's order. A party with 96 entries starts with 1,000,
  // 2,000, 3,000 and -4,000, which gives 1,000, 3,000, 6,000 and 2,000.
  std::int64_t balance = 0;
  nlohmann::json rows = nlohmann::json::array();
  query(
      "SELECT * FROM ledger WHERE org_id = ? AND party_id = ? AND deleted = false ORDER BY "
      "date, created_at",
      {ORG, party}, [&](const std::vector<db::Value>& v) {
        nlohmann::json row = object_of(columns, v);
        const std::int64_t amount = row["amount"].get<std::int64_t>();
        balance += amount;
        // One signed amount becomes two columns that are never negative: 3,000 gives 3,000 and 0,
        // while -4,000 gives 0 and 4,000.
        row["borc"] = std::max<std::int64_t>(amount, 0);
        row["alacak"] = std::max<std::int64_t>(-amount, 0);
        row["bakiye"] = balance;
        rows.push_back(std::move(row));
      });
  // The fixture writes no instalments, so this adds the cost of the query and an empty list.
  nlohmann::json instalments = nlohmann::json::array();
  query(
      "SELECT id FROM installments WHERE org_id = ? AND party_id = ? AND deleted = false AND "
      "paid < amount ORDER BY due_date",
      {ORG, party},
      [&](const std::vector<db::Value>& v) { instalments.push_back(v[0].to_json()); });
  out["rows"] = std::move(rows);
  out["balance"] = balance;
  out["open_installments"] = std::move(instalments);
  return out;
}

// Reads the first ten characters by position, so it takes a plain date as well as one followed by
// a time.
std::int64_t day_of(const std::string& text) {
  return days_of(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                 std::stoi(text.substr(8, 2)));
}

// The ageing by hand: one ordered read, credit set against the oldest debts, then buckets.
std::vector<services::AgeingRow> ageing_by_hand(const RawQuery& query) {
  // The same day as the fixed clock; if the two differed, the sides would put debts into different
  // buckets.
  const std::int64_t today = days_of(2026, 11, 8);
  std::vector<services::AgeingRow> out;
  std::string party;
  std::vector<std::pair<std::int64_t, std::int64_t>> debts;  // amount, due day
  std::int64_t credit = 0;
  // Finishes one party. Credit pays debts in the order they were entered: debts of 5,000 and 3,000
  // with 6,000 of credit leave 2,000 of the second. The empty id means that no row has been read
  // yet.
  const auto close = [&] {
    if (party.empty()) return;
    services::AgeingRow row;
    row.party_id = party;
    __int128 weighted = 0;
    std::int64_t owed = 0;
    for (auto [amount, due] : debts) {
      const std::int64_t paid = std::min(amount, credit);
      credit -= paid;
      amount -= paid;
      if (amount == 0) continue;
      // A debt due today is not yet due; day 30 still falls in the first bucket and day 31 in the
      // second. The conditional yields the chosen field itself, so += adds to it.
      const std::int64_t days = today - due;
      (days <= 0    ? row.not_due
       : days <= 30 ? row.days_0_30
       : days <= 60 ? row.days_31_60
       : days <= 90 ? row.days_61_90
                    : row.over_90) += amount;
      owed += amount;
      // 128 bits, because the sum of days times amounts can outgrow 64.
      if (days > 0) weighted += static_cast<__int128>(days) * amount;
    }
    // Credit is left over only when every debt is paid, so one of the two terms is zero. A party
    // that paid 1,000 too much gets -1,000.
    row.balance = owed - credit;
    row.overdue = std::max<std::int64_t>(row.balance - row.not_due, 0);
    if (row.overdue > 0) {
      // Rounds to the nearest day, with halves going to the even one: 1,000 at 10 days and 1,000
      // at 13 average 11.5 and give 12, and 10 and 15 days average 12.5 and also give 12. The test
      // above keeps the divisor from being zero.
      const __int128 q = weighted / row.overdue, r = weighted % row.overdue;
      row.avg_overdue_days = static_cast<std::int64_t>(
          2 * r > row.overdue || (2 * r == row.overdue && q % 2) ? q + 1 : q);
    }
    if (row.balance != 0) out.push_back(row);
  };
  query(
      "SELECT party_id, amount, date, due_date FROM ledger WHERE org_id = ? AND deleted = "
      "false ORDER BY party_id, date, created_at",
      {ORG}, [&](const std::vector<db::Value>& v) {
        // Works only because the rows arrive grouped by party. The finished party must be closed
        // before its id, debts and credit are replaced.
        if (v[0].as_text() != party) {
          close();
          party = v[0].as_text();
          debts.clear();
          credit = 0;
        }
        const std::int64_t amount = v[1].as_int();
        if (amount > 0) {
          // An entry without a due date is due on its own date.
          debts.emplace_back(amount, day_of(v[3].is_null() ? v[2].as_text() : v[3].as_text()));
        } else {
          credit -= amount;
        }
      });
  // No further row follows the last party to close it. With no rows at all this does nothing.
  close();
  return out;
}

void must_agree(bool same, const char* what) {
  if (!same) throw std::runtime_error(std::string(what) + ": the two sides disagree");
}

void statement_operation(benchmark::State& state, db::Database* database) {
  if (!database) return state.SkipWithError("MARKET_TEST_DATABASE_URL is not set");
  core::set_wall_clock([] { return NOV_8_2026; });
  std::size_t rows = 0;
  for (auto _ : state) {
    // The session is opened inside the loop, whereas the hand-written side keeps one connection
    // for all its rounds.
    db::Session session(*database);
    services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Ayşe", "owner", {}};
    const nlohmann::json out = services::statement(ctx, party_id(0), std::nullopt, std::nullopt);
    rows = out["rows"].size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void ageing_operation(benchmark::State& state, db::Database* database) {
  if (!database) return state.SkipWithError("MARKET_TEST_DATABASE_URL is not set");
  // Days overdue are counted from the program's clock, so it is fixed to the day that
  // ageing_by_hand uses.
  core::set_wall_clock([] { return NOV_8_2026; });
  std::size_t parties = 0;
  for (auto _ : state) {
    db::Session session(*database);
    services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Ayşe", "owner", {}};
    const std::vector<services::AgeingRow> out = services::aging(ctx);
    parties = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["parties"] = static_cast<double>(parties);
}

// Both sides once, compared, before the hand-written side is timed.
void check_statement(db::Database& database, const RawQuery& raw) {
  db::Session session(database);
  services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Ayşe", "owner", {}};
  must_agree(figures_of(services::statement(ctx, party_id(0), std::nullopt, std::nullopt)) ==
                 figures_of(statement_by_hand(raw, party_id(0))),
             "statement");
}

void check_ageing(db::Database& database, const RawQuery& raw) {
  db::Session session(database);
  services::Ctx ctx{session, ORG, BRANCH, std::nullopt, "Ayşe", "owner", {}};
  std::vector<services::AgeingRow> ours = services::aging(ctx);
  // The hand-written rows come in party order, so the operation's rows are sorted the same way
  // before the comparison.
  std::sort(ours.begin(), ours.end(),
            [](const auto& a, const auto& b) { return a.party_id < b.party_id; });
  must_agree(ours == ageing_by_hand(raw), "ageing");
}

// The hand-written side on a connection of its own: checked once against the operation with
// `check`, then `once` timed.
void handwritten(benchmark::State& state, db::Database* database,
                 void (*check)(db::Database&, const RawQuery&),
                 const std::function<void(const RawQuery&)>& once) {
  if (!database) return state.SkipWithError("MARKET_TEST_DATABASE_URL is not set");
  // The check runs outside the timed loop, and a disagreement throws before anything is measured.
  const auto timed = [&](const RawQuery& raw) {
    check(*database, raw);
    for (auto _ : state) once(raw);
  };
  if (database->dialect().is_postgres()) {
    db::PostgresConnection connection(database->url());
    return timed(postgres_raw(connection));
  }
  const std::string url = database->url();
  sqlite3* db = nullptr;
  ok(sqlite3_open(url.substr(url.find("://") + 4).c_str(), &db), db);
  timed(sqlite_raw(db));
  sqlite3_close(db);
}

void statement_by_hand_of_big_party(const RawQuery& raw) {
  benchmark::DoNotOptimize(statement_by_hand(raw, party_id(0)));
}

void ageing_by_hand_of_all(const RawQuery& raw) {
  benchmark::DoNotOptimize(ageing_by_hand(raw));
}

// The book is built while the argument is evaluated, ahead of the timed loop.
void BM_statement_20000_entries_sqlite_operation(benchmark::State& state) {
  statement_operation(state, &sqlite_book());
}
void BM_statement_20000_entries_sqlite_handwritten(benchmark::State& state) {
  handwritten(state, &sqlite_book(), check_statement, statement_by_hand_of_big_party);
}
void BM_ageing_500000_entries_sqlite_operation(benchmark::State& state) {
  ageing_operation(state, &sqlite_book());
}
void BM_ageing_500000_entries_sqlite_handwritten(benchmark::State& state) {
  handwritten(state, &sqlite_book(), check_ageing, ageing_by_hand_of_all);
}
void BM_statement_20000_entries_postgres_operation(benchmark::State& state) {
  statement_operation(state, postgres_book());
}
void BM_statement_20000_entries_postgres_handwritten(benchmark::State& state) {
  handwritten(state, postgres_book(), check_statement, statement_by_hand_of_big_party);
}
void BM_ageing_500000_entries_postgres_operation(benchmark::State& state) {
  ageing_operation(state, postgres_book());
}
void BM_ageing_500000_entries_postgres_handwritten(benchmark::State& state) {
  handwritten(state, postgres_book(), check_ageing, ageing_by_hand_of_all);
}

BENCHMARK(BM_statement_20000_entries_sqlite_operation)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_statement_20000_entries_sqlite_handwritten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ageing_500000_entries_sqlite_operation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ageing_500000_entries_sqlite_handwritten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Real time matters most here: PostgreSQL works in its own process, which this process's CPU time
// would not include.
BENCHMARK(BM_statement_20000_entries_postgres_operation)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_statement_20000_entries_postgres_handwritten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ageing_500000_entries_postgres_operation)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ageing_500000_entries_postgres_handwritten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace market::bench
