// The workbook of a large report: time, and the peak memory the writing adds, at two row
// counts, so that a memory that grows with the rows would show.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/running_server.hpp"
#include "market/services/reports/spreadsheet.hpp"

namespace market::bench {
namespace {

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Starts the peak (VmHWM) again from the current resident size.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

services::ReportResult stock_like(int rows) {
  services::ReportResult r;
  r.title = "Stok durumu ve değeri";
  r.columns = {{"name", "Ürün", "text"},
               {"category", "Kategori", "text"},
               {"brand", "Firma", "text"},
               {"qty", "Mevcut", "qty"},
               {"unit", "Birim", "text"},
               {"min_stock", "Min.", "qty"},
               {"buy_value", "Alış değeri", "money"},
               {"sale_value", "Satış değeri", "money"},
               {"status", "Durum", "text"}};
  for (int i = 0; i < rows; ++i) {
    r.rows.push_back({{"name", "Ürün " + std::to_string(100000 + i)},
                      {"category", "Kategori " + std::to_string(i % 20)},
                      {"brand", "Firma " + std::to_string(i % 50)},
                      {"qty", 1000 * (i % 97)},
                      {"unit", "adet"},
                      {"min_stock", i % 10 == 0 ? 5000 : 0},
                      {"buy_value", 12345 * (i % 89)},
                      {"sale_value", 16789 * (i % 89)},
                      {"status", i % 10 == 0 ? "Kritik" : ""}});
  }
  r.totals = {{"buy_value", 1}, {"sale_value", 2}};
  return r;
}

void BM_xlsx(benchmark::State& state, bool bytes_in_memory) {
  const services::ReportResult report = stock_like(static_cast<int>(state.range(0)));
  const auto folder = fresh_folder();
  long added_kib = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    reset_peak();
    const long before = status_kib("VmRSS:");
    if (bytes_in_memory) {
      size = services::spreadsheet_bytes(report).size();
    } else {
      services::write_spreadsheet(report, folder / "rapor.xlsx");
    }
    added_kib = std::max(added_kib, status_kib("VmHWM:") - before);
  }
  state.counters["peak_added_MiB"] = static_cast<double>(added_kib) / 1024.0;
  if (bytes_in_memory) state.counters["file_MiB"] = static_cast<double>(size) / (1 << 20);
  std::filesystem::remove_all(folder);
}
BENCHMARK_CAPTURE(BM_xlsx, to_file, false)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_xlsx, reply_bytes, true)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace market::bench
