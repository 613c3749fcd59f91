// Each report of the catalogue and the dashboard in a year of a busy shop (1,000,000 sale
// lines on SQLite, 100,000 on PostgreSQL), against the hand-written queries that make the
// same rows, in the same run; and the server's start on that shop against its start on an
// empty one.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include "bench/reports/handwritten_reports.hpp"
#include "bench/reports/report_shop.hpp"
#include "bench/support/running_server.hpp"
#include "bench/support/server_process.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/session.hpp"
#include "market/services/reports/catalogue.hpp"
#include "market/services/reports/dashboard.hpp"

namespace market::bench {
namespace {

using Shop = std::function<db::Database*()>;

services::ReportParams params_of(const std::string& key) {
  services::ReportParams params;
  for (const char* ranged :
       {"satis_ozet", "urun_satis", "musteri_satis", "iptal", "kasa", "kdv", "kar_zarar"}) {
    if (key == ranged) {
      params.from = YEAR_FROM;
      params.to = YEAR_TO;
    }
  }
  return params;
}

// Runs `work` once per iteration on a session of its own, as one request would.
void measure(benchmark::State& state, const Shop& shop,
             const std::function<std::size_t(db::Session&)>& work) {
  db::Database* database = shop();
  if (database == nullptr) {
    state.SkipWithError("MARKET_TEST_DATABASE_URL is not set");
    return;
  }
  core::set_wall_clock([] { return SHOP_TODAY_MS; });
  std::size_t rows = 0;
  for (auto _ : state) {
    db::Session session(*database);
    rows = work(session);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  core::set_wall_clock(nullptr);
}

void register_shop(const std::string& name, const Shop& shop) {
  for (const services::ReportEntry& entry : services::report_catalogue()) {
    const std::string key = entry.key;
    benchmark::RegisterBenchmark(
        ("reports/" + name + "/" + key + "/operation").c_str(),
        [shop, key](benchmark::State& state) {
          measure(state, shop, [&](db::Session& s) {
            services::Ctx ctx = owner_ctx(s);
            return services::run_report(ctx, key, params_of(key)).rows.size();
          });
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        ("reports/" + name + "/" + key + "/handwritten").c_str(),
        [shop, key](benchmark::State& state) {
          measure(state, shop, [&](db::Session& s) { return handwritten_report(s, key).size(); });
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark(("reports/" + name + "/dashboard/operation").c_str(),
                               [shop](benchmark::State& state) {
                                 measure(state, shop, [](db::Session& s) {
                                   services::Ctx ctx = owner_ctx(s);
                                   return services::dashboard(ctx).size();
                                 });
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(
      ("reports/" + name + "/dashboard/handwritten").c_str(),
      [shop](benchmark::State& state) {
        measure(state, shop, [](db::Session& s) { return handwritten_dashboard(s).size(); });
      })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// The server's start until healthy: on an empty data folder, and on one holding the shop.
void BM_server_start(benchmark::State& state, bool with_shop) {
  const std::string shop = with_shop ? sqlite_shop_file(LARGE_SHOP) : "";
  if (with_shop) sqlite_shop(LARGE_SHOP);
  for (auto _ : state) {
    state.PauseTiming();
    const auto folder = fresh_folder();
    if (with_shop) std::filesystem::copy_file(shop, folder / "market.db");
    state.ResumeTiming();
    state.SetIterationTime(seconds_until_healthy(folder));
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK_CAPTURE(BM_server_start, empty, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_server_start, large_shop, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

const bool registered = [] {
  register_shop("sqlite", [] { return &sqlite_shop(LARGE_SHOP); });
  register_shop("postgres", [] { return postgres_shop(SMALL_SHOP); });
  return true;
}();

}  // namespace
}  // namespace market::bench
