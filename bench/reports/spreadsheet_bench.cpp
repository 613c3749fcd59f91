// The workbook of a large report (the benchmark shop's stock, its rows repeated): time, and the
// peak memory the writing adds, at two row counts, so that a memory that grows with the rows would
// show.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/reports/report_shop.hpp"
#include "bench/support/running_server.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/session.hpp"
#include "market/services/reports/catalogue.hpp"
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

// The stock report of the benchmark shop, its rows repeated up to `rows`.
services::ReportResult stock_report(int rows) {
  core::set_wall_clock([] { return SHOP_TODAY_MS; });
  db::Session session(sqlite_shop(LARGE_SHOP));
  services::Ctx ctx = owner_ctx(session);
  services::ReportResult r = services::run_report(ctx, "stok", {});
  core::set_wall_clock(nullptr);
  const nlohmann::json shop_rows = r.rows;
  r.rows = nlohmann::json::array();
  for (int i = 0; i < rows; ++i) r.rows.push_back(shop_rows[i % shop_rows.size()]);
  return r;
}

void BM_xlsx(benchmark::State& state, bool bytes_in_memory) {
  const services::ReportResult report = stock_report(static_cast<int>(state.range(0)));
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
