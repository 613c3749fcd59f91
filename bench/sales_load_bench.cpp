// The till under load: POST /api/sales with five lot-tracked lines and a split payment with
// change, from 1 and from 4 concurrent clients against the real server on SQLite; beside it,
// copies of the rows a real sale wrote, inserted by hand-written statements in one transaction
// per sale on the same disk, the floor of what any sale costs there. Each reports sales per
// second and the p50 and p99 latency in milliseconds.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/running_server.hpp"
#include "bench/signed_in_shop.hpp"
#include "market/core/hlc.hpp"
#include "market/core/local_time.hpp"
#include "market/db/database.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/row.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace models = market::db::models;

constexpr int LINES = 5;
constexpr std::int64_t PRICE = 1250;

// Latencies of every thread of one run, merged for the percentiles once all have finished.
class Latencies {
 public:
  void start(int threads) {
    std::lock_guard lock(mutex_);
    all_.clear();
    expected_ = threads;
    arrived_ = 0;
  }
  void add(std::vector<double>&& mine) {
    std::lock_guard lock(mutex_);
    all_.insert(all_.end(), mine.begin(), mine.end());
    ++arrived_;
  }
  // Thread 0: waits for the others' figures, then reports.
  void report(benchmark::State& state) {
    while (true) {
      std::lock_guard lock(mutex_);
      if (arrived_ == expected_) break;
    }
    std::sort(all_.begin(), all_.end());
    const auto at = [&](double q) {
      return all_.empty() ? 0.0 : all_[static_cast<std::size_t>(q * (all_.size() - 1))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = all_.empty() ? 0.0 : all_.back();
  }

 private:
  std::mutex mutex_;
  std::vector<double> all_;
  int expected_ = 0;
  int arrived_ = 0;
};

Latencies& latencies() {
  static Latencies instance;
  return instance;
}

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

void BM_SaleOverHttp(benchmark::State& state) {
  static Shop* shop = nullptr;
  if (state.thread_index() == 0) {
    shop = new Shop();
    latencies().start(state.threads());
  }
  std::unique_ptr<httplib::Client> client;
  std::string body;
  httplib::Headers headers;
  std::vector<double> mine;
  for (auto _ : state) {
    if (!client) {
      client = std::make_unique<httplib::Client>("127.0.0.1", shop->port());
      client->set_keep_alive(true);
      client->set_tcp_nodelay(true);
      // A sale waiting for SQLite's writer lock may take long; it is measured, not dropped.
      client->set_read_timeout(60);
      body = shop->sale().dump();
      headers = {{"Authorization", "Bearer " + shop->token()}};
    }
    const auto begin = Clock::now();
    const auto reply = client->Post("/api/sales", headers, body, "application/json");
    mine.push_back(ms_since(begin));
    if (!reply || reply->status != 200) {
      state.SkipWithError(reply ? reply->body.c_str() : "no reply");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  latencies().add(std::move(mine));
  client.reset();
  if (state.thread_index() == 0) {
    latencies().report(state);
    delete shop;
    shop = nullptr;
  }
}
BENCHMARK(BM_SaleOverHttp)->Threads(1)->Threads(4)->UseRealTime()->MinTime(5.0);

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

  // Copies of the template sale's rows, each with a new id, clock value and change number,
  // and the counters a sale advances: the document number, the change sequence and the last
  // clock value.
  void sale(const SaleRows& rows) {
    exec("BEGIN IMMEDIATE");
    step(counter_, {"docno:b:STF:08112026"});
    step(seq_, {});
    for (std::size_t t = 0; t < 5; ++t) {
      for (const market::db::RowPtr& source : rows.by_table[t]) insert(t, *copy_of(*source));
    }
    step(clock_, {market::core::hlc::clock().tick()});
    exec("COMMIT");
  }

 private:
  market::db::RowPtr copy_of(const market::db::Row& source) {
    auto copy = market::db::Row::create(source.table());
    for (const market::db::Column& column : source.table().columns()) {
      if (column.name != "id") copy->set(column.name, source.get(column.name));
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

void BM_SaleByHandWrittenStatements(benchmark::State& state) {
  static std::filesystem::path* folder = nullptr;
  static SaleRows* rows = nullptr;
  if (state.thread_index() == 0) {
    rows = new SaleRows(rows_of_one_sale());
    folder = new std::filesystem::path(market::bench::fresh_folder());
    market::db::Database schema("sqlite:///" + (*folder / "baseline.db").string(), false);
    market::db::init_db(schema);
    latencies().start(state.threads());
  }
  std::unique_ptr<HandWritten> db;
  std::vector<double> mine;
  for (auto _ : state) {
    if (!db) db = std::make_unique<HandWritten>(*folder / "baseline.db");
    const auto begin = Clock::now();
    db->sale(*rows);
    mine.push_back(ms_since(begin));
  }
  state.SetItemsProcessed(state.iterations());
  latencies().add(std::move(mine));
  db.reset();
  if (state.thread_index() == 0) {
    latencies().report(state);
    std::filesystem::remove_all(*folder);
    delete folder;
    folder = nullptr;
    delete rows;
    rows = nullptr;
  }
}
BENCHMARK(BM_SaleByHandWrittenStatements)->Threads(1)->Threads(4)->UseRealTime()->MinTime(5.0);

}  // namespace
