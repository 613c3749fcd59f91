/*
 * Times the building of a receipt's byte stream from a large sale held as JSON, and sets the mean
 * time against how long those bytes need on a serial line. The sale and the branch are made once;
 * each pass builds the complete stream anew. The loop keeps its own clock beside the library's,
 * because the counters at the end need the build time as a number.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "market/hw/printer/receipt.hpp"

namespace {

using nlohmann::json;

// A large agricultural sale: 50 lines with lots, ten of them with a scanned DataMatrix each.
json big_sale() {
  json lines = json::array();
  for (int i = 0; i < 50; ++i) {
    json codes = json::array();
    if (i % 5 == 0) {
      codes.push_back("(01)08691234567890(21)SN" + std::to_string(100000 + i) +
                      "(17)280131(10)LOT" + std::to_string(i));
    }
    lines.push_back({{"name", "Bitki koruma ürünü Çeşit " + std::to_string(i) + " Özel Şişe"},
                     {"qty", 1500 + i},
                     {"unit", "lt"},
                     {"price", 45678},
                     {"total", 68517 + i},
                     {"lot", "LOT" + std::to_string(i)},
                     {"skt", "2028-01-31"},
                     {"codes", codes}});
  }
  // The cash payment and the credit add up to the total: 2427000 + 1000000 = 3427000.
  return {{"doc_type", "satis"},
          {"no", "STF0811202600042"},
          {"date", "2026-11-08T10:00:00"},
          {"party_id", "p1"},
          {"party_name", "Çiftçi Ömer"},
          {"party_balance", 1234567},
          {"buyer_tc", "12345678950"},
          {"recete_no", "REÇ-1"},
          {"lines", lines},
          {"discount", 1000},
          {"kdv", 500000},
          {"total", 3427000},
          {"credit", 1000000},
          {"due_date", "2026-12-08"},
          {"payments", {{{"method", "nakit"}, {"amount", 2427000}}}}};
}

// Building the receipt against the time its bytes take on a 115,200-baud serial line
// (10 bits a byte): the printer, not the building, should be what the cashier waits for.
void BM_build_receipt_50_lines_10_datamatrix(benchmark::State& state) {
  const json doc = big_sale();
  const json branch = {{"name", "Tarım Market"},
                       {"address", "Atatürk Cad. 12\nSelçuk"},
                       {"phone", "0232 000 00 00"},
                       {"bayi_izin_no", "BKU-35-1"},
                       {"receipt_footer", "Teşekkürler"}};
  std::size_t bytes = 0;
  std::chrono::nanoseconds spent{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string stream = market::hw::build_receipt(doc, branch, 48, true);
    spent += std::chrono::steady_clock::now() - start;
    // The input does not change, so the size from the last pass stands for all of them.
    bytes = stream.size();
    benchmark::DoNotOptimize(stream.data());
  }
  // At 115,200 bits a second and 10 bits a byte, 11,520 bytes take one second.
  const double line_seconds = static_cast<double>(bytes) * 10.0 / 115200.0;
  const double build_seconds =
      std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.counters["line_ms"] = line_seconds * 1000.0;
  state.counters["build_ms"] = build_seconds * 1000.0;
  // Below 100 the receipt is built faster than the line can carry it; 1 ms of building against 500
  // ms of sending gives 0.2.
  state.counters["build_pct_of_line"] = 100.0 * build_seconds / line_seconds;
}
BENCHMARK(BM_build_receipt_50_lines_10_datamatrix)->Unit(benchmark::kMillisecond);

}  // namespace
