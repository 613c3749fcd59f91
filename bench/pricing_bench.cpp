/*
 * Times the campaign calculation on rows built in memory, with no database session involved.
 * Baskets of 5 and 50 lines meet the same 20 campaigns, and the setup stays outside the timed
 * loop.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "market/db/models/master.hpp"
#include "market/services/pricing/campaigns.hpp"

namespace {

using nlohmann::json;
namespace db = market::db;
namespace services = market::services;

// Fields are set by column name, so the keys must be columns of `table`.
db::RowPtr row(const db::Table& table, const json& fields) {
  db::RowPtr r = db::Row::create(table);
  for (const auto& [column, value] : fields.items()) r->set(column, db::Value(value));
  return r;
}

// A checkout's campaign step: `range(0)` basket lines against 20 campaigns of every kind.
void BM_apply_campaigns(benchmark::State& state) {
  std::vector<db::RowPtr> products;
  std::vector<services::BasketLine> lines;
  for (int i = 0; i < state.range(0); ++i) {
    products.push_back(
        row(db::models::products(), {{"name", "p"}, {"category_id", "c" + std::to_string(i % 5)}}));
    // The line points into a row that `products` owns, so `products` must outlive `lines`. The
    // last value is the product of the two before it over 1,000, cut to a whole number: 3,001
    // gives 3,751.
    lines.push_back({products.back().get(), 3000 + i, 1250, (3000 + i) * 1250 / 1000});
  }
  const char* kinds[] = {"yuzde", "tutar", "x_al_y_ode", "sepet_yuzde"};
  std::vector<db::RowPtr> campaigns;
  for (int i = 0; i < 20; ++i) {
    // Five campaigns of each kind; odd ones, "tutar" and "sepet_yuzde", get the "kategori" scope.
    campaigns.push_back(row(db::models::campaigns(), {{"name", "k" + std::to_string(i)},
                                                      {"kind", kinds[i % 4]},
                                                      {"value", 5.5 + i},
                                                      {"buy_qty", 3},
                                                      {"pay_qty", 2},
                                                      {"scope", i % 2 ? "kategori" : "hepsi"},
                                                      {"targets", {"c1", "c3"}}}));
  }
  for (auto _ : state) benchmark::DoNotOptimize(services::apply_campaigns(campaigns, lines));
}
BENCHMARK(BM_apply_campaigns)->Arg(5)->Arg(50);

}  // namespace
