// GET /api/scan by barcode on a shop with 100,000 products and 300,000 stock movements,
// against what it cannot beat: one indexed point query on the same SQLite file plus one empty
// request over loopback, and beside a signed-in request that does nothing.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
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

// The empty request's server: cpp-httplib answering "" to GET /.
class BareServer {
 public:
  BareServer() {
    server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BareServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// One indexed point query by barcode on its own read-only connection to the shop's file.
class BarePointQuery {
 public:
  BarePointQuery() {
    const std::string file = (market::settings().data_dir / "market.db").string();
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db_, "SELECT * FROM products WHERE barcode = ?", -1, &statement_, nullptr);
  }
  ~BarePointQuery() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  bool find(const std::string& code) {
    sqlite3_bind_text(statement_, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement_) == SQLITE_ROW;
    sqlite3_reset(statement_);
    return found;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

// Each iteration times one scan of a random barcode, one bare point query of another and
// one empty request, in turn, so that all three meet the same state of the machine (on a
// virtual machine an idle spell slows every first request after it). Reports p50 and p99
// of each in microseconds and the scan's share of the baseline: (point query p50 + empty
// request p50) / scan p50.
void BM_ScanAgainstBaseline(benchmark::State& state) {
  FilledShop& s = shop();
  httplib::Client client("127.0.0.1", s.server.port());
  client.set_keep_alive(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
  BareServer bare;
  httplib::Client bare_client("127.0.0.1", bare.port());
  bare_client.set_keep_alive(true);
  BarePointQuery point;
  std::mt19937 pick(7);
  std::uniform_int_distribution<int> product(0, PRODUCTS - 1);
  std::vector<double> scans, points, empties;
  for (auto _ : state) {
    const double scan = micros_of([&] {
      auto reply = client.Get("/api/scan?code=" + barcode_of(product(pick)), headers);
      if (!reply || reply->status != 200 ||
          reply->body.find("\"found\":true") == std::string::npos) {
        state.SkipWithError("scan failed");
      }
    });
    scans.push_back(scan);
    state.SetIterationTime(scan / 1e6);
    points.push_back(micros_of([&] {
      if (!point.find(barcode_of(product(pick)))) state.SkipWithError("no row");
    }));
    empties.push_back(micros_of([&] {
      auto reply = bare_client.Get("/");
      if (!reply || reply->status != 200) state.SkipWithError("request failed");
    }));
  }
  state.counters["scan_p50_us"] = percentile(scans, 0.50);
  state.counters["scan_p99_us"] = percentile(scans, 0.99);
  state.counters["point_p50_us"] = percentile(points, 0.50);
  state.counters["empty_p50_us"] = percentile(empties, 0.50);
  state.counters["empty_p99_us"] = percentile(empties, 0.99);
  state.counters["share_of_baseline"] =
      (percentile(points, 0.50) + percentile(empties, 0.50)) / percentile(scans, 0.50);
}
BENCHMARK(BM_ScanAgainstBaseline)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ITERATIONS);

// What every signed-in request pays before an endpoint runs: the guard that checks the token
// and loads the user, on the same server and data.
void BM_GuardedProfile(benchmark::State& state) {
  FilledShop& s = shop();
  httplib::Client client("127.0.0.1", s.server.port());
  client.set_keep_alive(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
  std::vector<double> micros;
  for (auto _ : state) {
    const double once = micros_of([&] {
      auto reply = client.Get("/api/auth/me", headers);
      if (!reply || reply->status != 200) state.SkipWithError("request failed");
    });
    micros.push_back(once);
    state.SetIterationTime(once / 1e6);
  }
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(BM_GuardedProfile)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ITERATIONS);

}  // namespace
