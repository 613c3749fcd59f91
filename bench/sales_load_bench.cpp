// The till under load: POST /api/sales with five lot-tracked lines and a split payment with
// change, from 1 and from 4 concurrent clients against the real server on SQLite; in the same
// run, in alternating rounds, copies of the rows a real sale wrote, inserted by hand-written
// statements in one transaction per sale on the same disk, the floor of what any sale costs
// there. Reports sales per second of both, the server's share of the baseline's rate, and the
// p50, p99 and largest latency of both in milliseconds.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/one_write_client.hpp"
#include "bench/support/running_server.hpp"
#include "bench/support/signed_in_shop.hpp"
#include "market/core/time/hlc.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/database.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/row.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"
#include "market/db/sqlite/writer_queue.hpp"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace models = market::db::models;

constexpr int LINES = 5;
constexpr std::int64_t PRICE = 1250;

double ms_since(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// A shop on a fresh SQLite database with five lot-tracked products in stock, and its
// owner signed in.
class Shop {
 public:
  Shop() { stock_up(shop_.org); }

  int port() const { return shop_.server.port(); }
  const std::string& token() const { return shop_.token; }

  // Five lines, paid 1000 by card and the rest in cash with 500 change.
  json sale() const {
    json lines = json::array();
    for (const std::string& id : products_) lines.push_back({{"product_id", id}, {"qty", 2}});
    const std::int64_t total = LINES * 2 * PRICE;
    return {{"lines", lines},
            {"payments",
             {{{"method", "kart"}, {"amount", 1000}},
              {{"method", "nakit"}, {"amount", total - 1000 + 500}}}}};
  }

 private:
  void stock_up(const std::string& org) {
    market::db::Session session = market::db::SessionLocal();
    const auto main = session.query(models::warehouses()).where("org_id", org).first();
    const std::string warehouse = main->id();
    const std::string branch = main->text("branch_id");
    for (int i = 0; i < LINES; ++i) {
      auto product = market::db::Row::create(models::products());
      product->set("org_id", org);
      product->set("name", "Ürün " + std::to_string(i));
      product->set("sale_price", PRICE);
      product->set("buy_price", 900);
      session.add(product);
      products_.push_back(product->id());
      for (const char* lot : {"A", "B"}) {
        auto move = market::db::Row::create(models::stock_moves());
        move->set("org_id", org);
        move->set("branch_id", branch);
        move->set("product_id", product->id());
        move->set("warehouse_id", warehouse);
        move->set("qty", std::int64_t{1'000'000'000});
        move->set("kind", "alis");
        move->set("lot", lot);
        move->set("skt", std::string(lot) == "A" ? "2030-01-01" : "2031-01-01");
        move->set("date", market::core::now_local());
        session.add(move);
      }
    }
    session.commit();
  }

  market::bench::SignedInShop shop_;
  std::vector<std::string> products_;
};

// The rows one sale wrote, read back from the server's database: what the baseline copies,
// so that both write rows of the same shape and size.
struct SaleRows {
  std::vector<market::db::RowPtr> by_table[5];  // documents, lines, moves, payments, audit
};

const market::db::Table* const SALE_TABLES[5] = {&models::documents(), &models::doc_lines(),
                                                 &models::stock_moves(), &models::cash_moves(),
                                                 &models::audit_log()};

SaleRows rows_of_one_sale() {
  Shop shop;
  httplib::Client client("127.0.0.1", shop.port());
  const auto reply = client.Post("/api/sales", {{"Authorization", "Bearer " + shop.token()}},
                                 shop.sale().dump(), "application/json");
  if (!reply || reply->status != 200) throw std::runtime_error("the template sale failed");
  const std::string doc_id = json::parse(reply->body).at("id").get<std::string>();
  market::db::Session session = market::db::SessionLocal();
  SaleRows rows;
  rows.by_table[0] = {session.get(models::documents(), doc_id)};
  for (int t = 1; t < 4; ++t) {
    rows.by_table[t] = session.query(*SALE_TABLES[t]).where("doc_id", doc_id).all();
  }
  rows.by_table[4] = session.query(models::audit_log()).where("entity_id", doc_id).all();
  return rows;
}

// One SQLite connection with the server's pragmas and the sale's statements prepared once.
class HandWritten {
 public:
  explicit HandWritten(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open the baseline database");
    }
    // The wait for the lock first, so that connections opened together do not fail.
    for (const char* pragma : {"PRAGMA busy_timeout=30000", "PRAGMA journal_mode=WAL",
                               "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
      exec(pragma);
    }
    for (const market::db::Table* table : SALE_TABLES) {
      inserts_.push_back(prepare(market::db::insert_sql(*table)));
    }
    counter_ = prepare(
        "INSERT INTO kv(key, value) VALUES (?, '1') ON CONFLICT(key) DO UPDATE SET value = "
        "CAST(CAST(value AS INTEGER) + 1 AS TEXT) RETURNING value");
    seq_ = prepare("UPDATE seq_counter SET value = value + 15 WHERE name = 'main' RETURNING value");
    clock_ = prepare(
        "INSERT INTO kv(key, value) VALUES ('hlc_last', ?) ON CONFLICT(key) DO UPDATE SET value "
        "= excluded.value");
  }
  ~HandWritten() {
    for (sqlite3_stmt* s : inserts_) sqlite3_finalize(s);
    for (sqlite3_stmt* s : {counter_, seq_, clock_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  // Copies of the template sale's rows, each with a new id, clock value and change number and
  // with references among them renewed (a sale's lines, movements and payments point to their
  // own document, so every sale adds to the document indexes where a real one would), and the
  // counters a sale advances: the document number, the change sequence and the last clock
  // value.
  void sale(const SaleRows& rows) {
    exec("BEGIN IMMEDIATE");
    step(counter_, {"docno:b:STF:08112026"});
    step(seq_, {});
    std::map<std::string, std::string> renewed;
    for (const auto& table : rows.by_table) {
      for (const market::db::RowPtr& source : table) {
        renewed[source->id()] = market::db::Row::create(source->table())->id();
      }
    }
    for (std::size_t t = 0; t < 5; ++t) {
      for (const market::db::RowPtr& source : rows.by_table[t]) {
        insert(t, *copy_of(*source, renewed));
      }
    }
    step(clock_, {market::core::hlc::clock().tick()});
    exec("COMMIT");
  }

 private:
  market::db::RowPtr copy_of(const market::db::Row& source,
                             const std::map<std::string, std::string>& renewed) {
    auto copy = market::db::Row::create(source.table());
    for (const market::db::Column& column : source.table().columns()) {
      const market::db::Value& value = source.get(column.name);
      const auto reference = value.kind() == market::db::ValueKind::text
                                 ? renewed.find(value.as_text())
                                 : renewed.end();
      copy->set(column.name,
                reference == renewed.end() ? value : market::db::Value(reference->second));
    }
    copy->set("hlc", market::core::hlc::clock().tick());
    copy->set("seq", ++seq_value_);
    return copy;
  }

  void insert(std::size_t which, const market::db::Row& r) { step(inserts_[which], r.values()); }

  void step(sqlite3_stmt* s, const std::vector<market::db::Value>& values) {
    sqlite3_reset(s);
    for (std::size_t i = 0; i < values.size(); ++i) bind(s, static_cast<int>(i + 1), values[i]);
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
  }

  static void bind(sqlite3_stmt* s, int at, const market::db::Value& v) {
    using market::db::ValueKind;
    switch (v.kind()) {
      case ValueKind::null:
        sqlite3_bind_null(s, at);
        break;
      case ValueKind::integer:
        sqlite3_bind_int64(s, at, v.as_int());
        break;
      case ValueKind::floating:
        sqlite3_bind_double(s, at, v.as_double());
        break;
      case ValueKind::boolean:
        sqlite3_bind_int(s, at, v.as_bool() ? 1 : 0);
        break;
      case ValueKind::text:
        sqlite3_bind_text(s, at, v.as_text().data(), static_cast<int>(v.as_text().size()),
                          SQLITE_TRANSIENT);
        break;
      case ValueKind::json: {
        const std::string text = v.as_json().dump();
        sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  }

  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    return s;
  }

  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }

  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> inserts_;
  sqlite3_stmt* counter_ = nullptr;
  sqlite3_stmt* seq_ = nullptr;
  sqlite3_stmt* clock_ = nullptr;
  std::int64_t seq_value_ = 0;
};

// Sale latencies in milliseconds of every thread, merged once all have finished.
class Latencies {
 public:
  void add(const std::vector<double>& mine) {
    std::lock_guard lock(mutex_);
    all_.insert(all_.end(), mine.begin(), mine.end());
  }
  void report(benchmark::State& state, const std::string& prefix) {
    std::lock_guard lock(mutex_);
    std::sort(all_.begin(), all_.end());
    const auto at = [&](double q) {
      return all_.empty() ? 0.0 : all_[static_cast<std::size_t>(q * (all_.size() - 1))];
    };
    state.counters[prefix + "p50_ms"] = at(0.50);
    state.counters[prefix + "p99_ms"] = at(0.99);
    state.counters[prefix + "max_ms"] = all_.empty() ? 0.0 : all_.back();
  }

 private:
  std::mutex mutex_;
  std::vector<double> all_;
};

// What all threads of one run share: the shop, the baseline's database, and the clocks.
struct Run {
  explicit Run(int threads) : together(threads) {
    market::db::Database schema("sqlite:///" + (folder / "baseline.db").string(), false);
    market::db::init_db(schema);
  }
  ~Run() { std::filesystem::remove_all(folder); }

  SaleRows rows = rows_of_one_sale();
  Shop shop;
  std::filesystem::path folder = market::bench::fresh_folder();
  std::barrier<> together;
  // The baseline's clients take turns in order, as the server's writers do, rather than
  // polling in SQLite's busy handler.
  market::db::WriterQueue baseline_writers;
  Latencies server_latencies;
  Latencies baseline_latencies;
  double server_seconds = 0;
  double baseline_seconds = 0;
};

// One client of the server and one of the baseline's database, as one thread holds them.
class Till {
 public:
  explicit Till(Run& run)
      : client_(run.shop.port()),
        body_(run.shop.sale().dump()),
        headers_("Authorization: Bearer " + run.shop.token() +
                 "\r\nContent-Type: application/json\r\n"),
        baseline_(run.folder / "baseline.db"),
        baseline_writers_(run.baseline_writers),
        rows_(run.rows) {}

  // An empty text, or why the server refused the sale.
  std::string sell_over_http() {
    const auto begin = Clock::now();
    const auto reply = client_.post("/api/sales", headers_, body_);
    server_.push_back(ms_since(begin));
    if (!reply) return "no reply";
    return reply->status == 200 ? "" : reply->body;
  }
  void sell_by_hand() {
    const auto begin = Clock::now();
    const auto turn = baseline_writers_.wait_for_turn(std::chrono::seconds(30));
    baseline_.sale(rows_);
    baseline_ms_.push_back(ms_since(begin));
  }
  void hand_in(Run& run) const {
    run.server_latencies.add(server_);
    run.baseline_latencies.add(baseline_ms_);
  }

 private:
  market::bench::OneWriteClient client_;
  std::string body_;
  std::string headers_;
  HandWritten baseline_;
  market::db::WriterQueue& baseline_writers_;
  const SaleRows& rows_;
  std::vector<double> server_;
  std::vector<double> baseline_ms_;
};

constexpr int SALES_PER_PHASE = 20;
constexpr int ROUNDS = 40;

// Each round, every thread makes its share of sales over HTTP and then as many by hand (the
// order swapped every other round), and the threads wait for each other between the two: so
// the server and the baseline each see as many concurrent clients as there are threads, and a
// slow spell of this machine's disk falls on both alike rather than on one run of the two.
void BM_SaleAgainstBaseline(benchmark::State& state) {
  static Run* run = nullptr;
  if (state.thread_index() == 0) run = new Run(state.threads());
  // Made inside the loop: the other threads start only once thread 0 has set up the run.
  std::optional<Till> till;
  int round = 0;
  for (auto _ : state) {
    if (!till) till.emplace(*run);
    const bool server_first = round++ % 2 == 0;
    for (int phase = 0; phase < 2; ++phase) {
      run->together.arrive_and_wait();
      const auto begin = Clock::now();
      const bool server = (phase == 0) == server_first;
      for (int i = 0; i < SALES_PER_PHASE; ++i) {
        if (!server) {
          till->sell_by_hand();
          continue;
        }
        if (const std::string refused = till->sell_over_http(); !refused.empty()) {
          state.SkipWithError(refused.c_str());
        }
      }
      run->together.arrive_and_wait();
      if (state.thread_index() == 0) {
        (server ? run->server_seconds : run->baseline_seconds) += ms_since(begin) / 1000;
      }
    }
  }
  till->hand_in(*run);
  run->together.arrive_and_wait();
  if (state.thread_index() == 0) {
    const double sales = static_cast<double>(ROUNDS) * SALES_PER_PHASE * state.threads();
    state.counters["sales_per_s"] = sales / run->server_seconds;
    state.counters["baseline_per_s"] = sales / run->baseline_seconds;
    state.counters["share_of_baseline"] = run->baseline_seconds / run->server_seconds;
    run->server_latencies.report(state, "");
    run->baseline_latencies.report(state, "baseline_");
    delete run;
    run = nullptr;
  }
}
BENCHMARK(BM_SaleAgainstBaseline)->Threads(1)->Threads(4)->Iterations(ROUNDS)->UseRealTime();

}  // namespace
