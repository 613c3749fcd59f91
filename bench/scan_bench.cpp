// GET /api/scan by barcode on a shop with 100,000 products and 300,000 stock movements,
// against what it cannot beat: one indexed point query on the same SQLite file plus one empty
// request over loopback, and beside a signed-in request that does nothing. Each benchmark
// reports its p50 and p99 latency in microseconds.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/signed_in_shop.hpp"
#include "market/config.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"

namespace {

namespace models = market::db::models;
using Clock = std::chrono::steady_clock;

constexpr int PRODUCTS = 100'000;
constexpr int MOVES_PER_PRODUCT = 3;
constexpr int BATCH = 5'000;
constexpr int ITERATIONS = 2'000;

std::string barcode_of(int n) {
  return "869" + std::to_string(1'000'000'000 + n);
}

// The shop, set up through the API, then filled straight through the session layer.
struct FilledShop : market::bench::SignedInShop {
  FilledShop() {
    fill(org);
    // As at the shop computer's next start, which sees the data it has by then.
    market::db::init_db();
  }

  static void fill(const std::string& org) {
    std::string warehouse;
    {
      market::db::Session session = market::db::SessionLocal();
      warehouse = session.query(models::warehouses()).where("org_id", org).first()->id();
    }
    for (int start = 0; start < PRODUCTS; start += BATCH) {
      market::db::Session session = market::db::SessionLocal();
      for (int n = start; n < start + BATCH; ++n) {
        auto product = market::db::Row::create(models::products());
        product->set("org_id", org);
        product->set("name", "Ürün " + std::to_string(n));
        product->set("barcode", barcode_of(n));
        product->set("sale_price", 1000 + n % 5000);
        session.add(product);
        for (int m = 0; m < MOVES_PER_PRODUCT; ++m) {
          auto move = market::db::Row::create(models::stock_moves());
          move->set("org_id", org);
          move->set("product_id", product->id());
          move->set("warehouse_id", warehouse);
          move->set("qty", 1000 * (m + 1));
          move->set("kind", "alis");
          move->set("lot", "L" + std::to_string(m));
          move->set("skt", "2027-0" + std::to_string(m + 1) + "-01");
          move->set("date", "2026-03-01T10:00:00");
          session.add(move);
        }
      }
      session.commit();
    }
  }
};

FilledShop& shop() {
  static FilledShop* instance = new FilledShop();
  return *instance;
}

// Times `once` per iteration and reports the 50th and 99th percentiles.
template <typename F>
void percentiles(benchmark::State& state, F once) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto begin = Clock::now();
    once();
    const auto end = Clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double p) {
    return micros[static_cast<std::size_t>(p * (micros.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

void BM_ScanByBarcode(benchmark::State& state) {
  FilledShop& s = shop();
  httplib::Client client("127.0.0.1", s.server.port());
  client.set_keep_alive(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
  std::mt19937 pick(7);
  std::uniform_int_distribution<int> product(0, PRODUCTS - 1);
  percentiles(state, [&] {
    auto reply = client.Get("/api/scan?code=" + barcode_of(product(pick)), headers);
    if (!reply || reply->status != 200 || reply->body.find("\"found\":true") == std::string::npos) {
      state.SkipWithError("scan failed");
    }
  });
}
BENCHMARK(BM_ScanByBarcode)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(ITERATIONS);

// What every signed-in request pays before an endpoint runs: the guard that checks the token
// and loads the user, on the same server and data.
void BM_GuardedProfile(benchmark::State& state) {
  FilledShop& s = shop();
  httplib::Client client("127.0.0.1", s.server.port());
  client.set_keep_alive(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
  percentiles(state, [&] {
    auto reply = client.Get("/api/auth/me", headers);
    if (!reply || reply->status != 200) state.SkipWithError("request failed");
  });
}
BENCHMARK(BM_GuardedProfile)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ITERATIONS);

void BM_BarePointQuery(benchmark::State& state) {
  shop();
  sqlite3* db = nullptr;
  const std::string file = (market::settings().data_dir / "market.db").string();
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM products WHERE barcode = ?", -1, &statement, nullptr);
  std::mt19937 pick(7);
  std::uniform_int_distribution<int> product(0, PRODUCTS - 1);
  percentiles(state, [&] {
    const std::string code = barcode_of(product(pick));
    sqlite3_bind_text(statement, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_ROW) state.SkipWithError("no row");
    sqlite3_reset(statement);
  });
  sqlite3_finalize(statement);
  sqlite3_close(db);
}
BENCHMARK(BM_BarePointQuery)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ITERATIONS);

void BM_EmptyLoopbackRequest(benchmark::State& state) {
  httplib::Server bare;
  bare.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("", "text/plain");
  });
  const int port = bare.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  percentiles(state, [&] {
    auto reply = client.Get("/");
    if (!reply || reply->status != 200) state.SkipWithError("request failed");
  });
  client.stop();
  bare.stop();
  serving.join();
}
BENCHMARK(BM_EmptyLoopbackRequest)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ITERATIONS);

}  // namespace
