// GET /api/docs on a shop computer holding 200,000 documents: the default list (the newest
// 300) and a search by party and date range, each against the same rows read by a
// hand-written query on its own connection to the same SQLite file.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/signed_in_shop.hpp"
#include "bench/support/timing.hpp"
#include "market/config.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"

namespace {

using market::bench::micros_of;
using market::bench::percentile;

namespace models = market::db::models;
using Clock = std::chrono::steady_clock;

constexpr int DOCUMENTS = 200'000;
constexpr int PARTIES = 400;
constexpr int BATCH = 10'000;
constexpr int ITERATIONS = 300;
constexpr const char* TYPES[] = {"satis", "satis", "satis", "satis",      "satis",
                                 "satis", "alis",  "alis",  "satis_iade", "siparis"};

// Document n's date: two years of shop days, later documents later.
std::string date_of(int n) {
  const int year = 2025 + n / 100'000;
  const int i = n % 100'000;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, 1 + i / 8'334,
                1 + (i % 8'334) / 298, 8 + (i % 298) / 25, (i % 25) * 2, n % 60);
  return text;
}

// The shop, set up through the API, then filled straight through the session layer.
struct DocumentShop : market::bench::SignedInShop {
  DocumentShop() {
    fill();
    // As at the shop computer's next start, which sees the data it has by then.
    market::db::init_db();
  }

  void fill() {
    market::db::Session session = market::db::SessionLocal();
    branch = session.query(models::branches()).where("org_id", org).first()->id();
    for (int p = 0; p < PARTIES; ++p) {
      auto party = market::db::Row::create(models::parties());
      party->set("org_id", org);
      party->set("name", "Cari " + std::to_string(p));
      session.add(party);
      parties.push_back(party->id());
    }
    session.commit();
    for (int start = 0; start < DOCUMENTS; start += BATCH) {
      market::db::Session batch = market::db::SessionLocal();
      for (int n = start; n < start + BATCH; ++n) {
        auto doc = market::db::Row::create(models::documents());
        doc->set("org_id", org);
        doc->set("branch_id", branch);
        doc->set("doc_type", TYPES[n % 10]);
        doc->set("no", "STF" + std::to_string(10'000'000 + n));
        doc->set("date", date_of(n));
        doc->set("party_id", parties[n % PARTIES]);
        doc->set("party_name", "Cari " + std::to_string(n % PARTIES));
        doc->set("user_name", "Ayşe");
        doc->set("gross", 1000 + n % 9000);
        doc->set("total", 1000 + n % 9000);
        doc->set("paid", 1000 + n % 9000);
        batch.add(doc);
      }
      batch.commit();
    }
  }

  std::string branch;
  std::vector<std::string> parties;
};

DocumentShop& shop() {
  static DocumentShop* instance = new DocumentShop();
  return *instance;
}

// The list's query written by hand on a read-only connection: every column of every row read.
class BareListQuery {
 public:
  explicit BareListQuery(const std::string& extra_conditions) {
    const std::string file = (market::settings().data_dir / "market.db").string();
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql =
        "SELECT * FROM documents WHERE org_id = ? AND (branch_id = ? OR branch_id IS NULL) AND "
        "deleted = 0" +
        extra_conditions + " ORDER BY date DESC, created_at DESC LIMIT 300";
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement_, nullptr);
  }
  ~BareListQuery() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  // Rows read with `texts` bound after the organisation and branch.
  int read(const std::vector<std::string>& texts) {
    int at = 1;
    for (const std::string& text : texts) {
      sqlite3_bind_text(statement_, at++, text.c_str(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    }
    int rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(statement_) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(statement_); ++c) {
        if (sqlite3_column_type(statement_, c) == SQLITE_TEXT) {
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement_, c));
          benchmark::DoNotOptimize(sqlite3_column_text(statement_, c));
        } else {
          benchmark::DoNotOptimize(sqlite3_column_int64(statement_, c));
        }
      }
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_reset(statement_);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

// Each iteration times one list request and one hand-written query of the same rows, in
// turn, so that both meet the same state of the machine. Reports p50 and p99 of each in
// microseconds and `ratio`: list p50 ÷ query p50.
void run(benchmark::State& state, const std::string& query_string,
         const std::string& extra_conditions, const std::vector<std::string>& extra_values,
         int expected_rows) {
  DocumentShop& s = shop();
  httplib::Client client("127.0.0.1", s.server.port());
  client.set_keep_alive(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
  BareListQuery bare(extra_conditions);
  std::vector<std::string> values = {s.org, s.branch};
  values.insert(values.end(), extra_values.begin(), extra_values.end());
  std::vector<double> lists, queries;
  for (auto _ : state) {
    const double list = micros_of([&] {
      auto reply = client.Get("/api/docs" + query_string, headers);
      if (!reply || reply->status != 200) state.SkipWithError("list failed");
    });
    lists.push_back(list);
    state.SetIterationTime(list / 1e6);
    queries.push_back(micros_of([&] {
      if (bare.read(values) != expected_rows) state.SkipWithError("unexpected row count");
    }));
  }
  state.counters["list_p50_us"] = percentile(lists, 0.50);
  state.counters["list_p99_us"] = percentile(lists, 0.99);
  state.counters["sql_p50_us"] = percentile(queries, 0.50);
  state.counters["sql_p99_us"] = percentile(queries, 0.99);
  state.counters["ratio"] = percentile(lists, 0.50) / percentile(queries, 0.50);
}

void BM_DefaultList(benchmark::State& state) {
  run(state, "", "", {}, 300);
}
BENCHMARK(BM_DefaultList)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(ITERATIONS);

// One party's documents of the first half of 2025: 125 rows.
void BM_PartyAndDateRange(benchmark::State& state) {
  const std::string party = shop().parties[7];
  run(state, "?party_id=" + party + "&date_from=2025-01-01&date_to=2025-06-30",
      " AND party_id = ? AND date >= ? AND date <= ?", {party, "2025-01-01", "2025-06-30T99"}, 125);
}
BENCHMARK(BM_PartyAndDateRange)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ITERATIONS);

// What every list request pays besides its rows: the guard and an empty list.
void BM_EmptyList(benchmark::State& state) {
  run(state, "?limit=0", " AND 0", {}, 0);
}
BENCHMARK(BM_EmptyList)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(ITERATIONS);

}  // namespace
