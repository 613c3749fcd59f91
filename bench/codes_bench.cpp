/*
 * Times the decoding of what a till reads from its devices: GS1 codes in several forms, scale
 * labels and the text a scale sends. Each benchmark prepares its input before the loop and times
 * only the parse call, except the one that also rebuilds the label settings on every pass. They
 * share no state.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "market/core/codes/gs1.hpp"
#include "market/core/codes/scale_label.hpp"
#include "market/hw/weight_text.hpp"

namespace {

namespace core = market::core;

void BM_gs1_parse_raw(benchmark::State& state) {
  // The literal is split after \x1d because a hex escape takes in every hex digit that follows,
  // and would swallow the 17. That separator ends the variable-length serial (21); the date (17)
  // has a fixed length, and the lot (10) comes last, so neither needs one.
  const std::string scan =
      "]d20108690000000017"
      "21ABC123\x1d"
      "17271231"
      "10LOT42";
  for (auto _ : state) benchmark::DoNotOptimize(core::gs1::parse(scan));
}
BENCHMARK(BM_gs1_parse_raw);

void BM_gs1_parse_parenthesised(benchmark::State& state) {
  // Holds the same four fields as the raw scan, so the two results compare the notations.
  const std::string scan = "(01)08690000000017(21)ABC123(17)271231(10)LOT42";
  for (auto _ : state) benchmark::DoNotOptimize(core::gs1::parse(scan));
}
BENCHMARK(BM_gs1_parse_parenthesised);

// The most common scan at a till: an ordinary EAN-13.
void BM_gs1_parse_plain_barcode(benchmark::State& state) {
  const std::string scan = "8690000000012";
  for (auto _ : state) benchmark::DoNotOptimize(core::gs1::parse(scan));
}
BENCHMARK(BM_gs1_parse_plain_barcode);

// Hostile input: many short serials and dates and not one separator, as long as a URL gets.
void BM_gs1_parse_long_without_separators(benchmark::State& state) {
  // Grows by 11 characters a step, from 16 to 8002. With no separator, each 17 may be serial text
  // or the start of a date.
  std::string scan = "0108690000000017";
  while (scan.size() < 8000) scan += "21A17000000";
  for (auto _ : state) benchmark::DoNotOptimize(core::gs1::parse(scan));
}
BENCHMARK(BM_gs1_parse_long_without_separators);

void BM_scale_label_decode(benchmark::State& state) {
  // Settings are built once here, leaving only the label to be timed.
  const auto settings = core::scale::settings_from({{"prefixes", "27,28,29"}, {"plu_len", 5}});
  for (auto _ : state)
    benchmark::DoNotOptimize(core::scale::parse_label("2700123012505", settings));
}
BENCHMARK(BM_scale_label_decode);

// The lookup reads the branch's settings object anew for every scan.
void BM_scale_label_decode_with_settings(benchmark::State& state) {
  const nlohmann::json terazi = {{"prefixes", "27,28,29"}, {"plu_len", 5}, {"mode", "tutar"}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        core::scale::parse_label("2700123012505", core::scale::settings_from(terazi)));
  }
}
BENCHMARK(BM_scale_label_decode_with_settings);

void BM_scale_weight_text(benchmark::State& state) {
  const std::string text = "US,GS,+  1.240kg\r\nST,GS,+  1.250kg\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(market::hw::parse_weight(text));
}
BENCHMARK(BM_scale_weight_text);

}  // namespace
