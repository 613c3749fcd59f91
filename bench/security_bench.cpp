// Cost of the credential checks that every login and every guarded request pays.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "market/config.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"

namespace {

namespace core = market::core;

// Settings with a signing key in a throwaway folder, installed once for every token benchmark.
class BenchSettings {
 public:
  BenchSettings() {
    // mkdtemp writes the generated name over the trailing XXXXXX of the buffer it is given, so the
    // pattern has to be a mutable string rather than a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "market-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    market::install_settings(
        market::load_settings({{"MARKET_DATA_DIR", folder_.string()}, {"JWT_SECRET", "bench"}}));
  }
  // Runs at normal process exit, because the only instance is the function-local static in
  // use_bench_settings.
  ~BenchSettings() { std::filesystem::remove_all(folder_); }

 private:
  std::filesystem::path folder_;
};

void use_bench_settings() {
  // The first call builds the settings and later calls do nothing. Initialisation of a local
  // static is thread-safe, so the four threads of BM_read_jwt can all call this before their
  // loops.
  static BenchSettings settings;
}

void BM_hash_password(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::hash_password("Parola123"));
}
BENCHMARK(BM_hash_password)->Unit(benchmark::kMillisecond);

void BM_verify_password(benchmark::State& state) {
  // Hashed before the loop, so that only the verification is timed. With Threads(4) each thread
  // makes a hash of its own.
  const std::optional<std::string> hash = core::hash_password("Parola123");
  for (auto _ : state) benchmark::DoNotOptimize(core::verify_password(hash, "Parola123"));
}
BENCHMARK(BM_verify_password)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_verify_password)->Unit(benchmark::kMillisecond)->Threads(4);

void BM_make_jwt(benchmark::State& state) {
  use_bench_settings();
  const std::optional<std::string> org = "3f2b8c1e-0d6a-4e55-9a57-1c9e2f4b7a10";
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::make_jwt("9b1d7e2a-4c3f-4f0e-8d21-6a5c3e9f1b42", org, "cashier",
                                            std::nullopt, "0123456789abcdef"));
  }
}
BENCHMARK(BM_make_jwt);

void BM_read_jwt(benchmark::State& state) {
  use_bench_settings();
  // One token is made up front and read again in every iteration, which keeps the cost of signing
  // out of the measured time.
  const std::string token = core::make_jwt("9b1d7e2a-4c3f-4f0e-8d21-6a5c3e9f1b42",
                                           std::string("3f2b8c1e-0d6a-4e55-9a57-1c9e2f4b7a10"),
                                           "cashier", std::nullopt, "0123456789abcdef");
  for (auto _ : state) benchmark::DoNotOptimize(core::read_jwt(token));
}
BENCHMARK(BM_read_jwt);
BENCHMARK(BM_read_jwt)->Threads(4);

void BM_read_jwt_tampered(benchmark::State& state) {
  use_bench_settings();
  std::string token = core::make_jwt("u", std::nullopt, "owner");
  token.back() = token.back() == 'A' ? 'B' : 'A';
  for (auto _ : state) benchmark::DoNotOptimize(core::read_jwt(token));
}
BENCHMARK(BM_read_jwt_tampered);

}  // namespace
