/*
 * Times a clock tick and the conversions between amounts or quantities and their text, each on one
 * fixed input built before the loop.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "market/core/money.hpp"
#include "market/core/time/hlc.hpp"

namespace {

namespace core = market::core;

void BM_clock_tick(benchmark::State& state) {
  core::hlc::Clock clock("bench");
  for (auto _ : state) benchmark::DoNotOptimize(clock.tick());
}
BENCHMARK(BM_clock_tick);
// Each of the four threads runs the whole function and so ticks a Clock of its own; they do not
// contend for one object.
BENCHMARK(BM_clock_tick)->Threads(4);

void BM_fmt_tl(benchmark::State& state) {
  const std::int64_t kurus = 123'456'789;
  for (auto _ : state) benchmark::DoNotOptimize(core::fmt_tl(kurus));
}
BENCHMARK(BM_fmt_tl);

void BM_to_kurus_text(benchmark::State& state) {
  const nlohmann::json text = "1.234,56";
  for (auto _ : state) benchmark::DoNotOptimize(core::to_kurus(text));
}
BENCHMARK(BM_to_kurus_text);

void BM_to_qty_text(benchmark::State& state) {
  const nlohmann::json text = "1,5";
  for (auto _ : state) benchmark::DoNotOptimize(core::to_qty(text));
}
BENCHMARK(BM_to_qty_text);

}  // namespace
