// Sign-in throughput (dominated by the password hash check) and the cost of the guard that
// checks a token and loads its user, against the unguarded health request.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include "bench/support/signed_in_shop.hpp"

namespace {

using market::bench::SignedInShop;

// The shop is built on the first call and deliberately not deleted, so its server stays up for all
// three benchmarks and no destructor runs at exit.
SignedInShop& shop() {
  static SignedInShop* instance = new SignedInShop();
  return *instance;
}

// The client, its kept-alive connection and the request body are prepared before the loop, so an
// iteration pays for one login request and its reply and not for setup.
void BM_PinLogin(benchmark::State& state) {
  httplib::Client client("127.0.0.1", shop().server.port());
  client.set_keep_alive(true);
  const std::string body = shop().login_body();
  for (auto _ : state) {
    auto reply = client.Post("/api/auth/login", body, "application/json");
    // A request that got no reply at all yields an empty result, so this is tested before the
    // status is read.
    if (!reply || reply->status != 200) state.SkipWithError("login failed");
  }
  state.SetItemsProcessed(state.iterations());
}
// The client thread mostly waits for the reply, so its own CPU time would miss the hash check;
// wall-clock time includes it.
BENCHMARK(BM_PinLogin)->Unit(benchmark::kMillisecond)->UseRealTime();

void get_repeatedly(benchmark::State& state, const char* path, bool with_token) {
  httplib::Client client("127.0.0.1", shop().server.port());
  client.set_keep_alive(true);
  httplib::Headers headers;
  if (with_token) headers.emplace("Authorization", "Bearer " + shop().token);
  for (auto _ : state) {
    auto reply = client.Get(path, headers);
    if (!reply || reply->status != 200) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GuardedMe(benchmark::State& state) {
  get_repeatedly(state, "/api/auth/me", true);
}
void BM_UnguardedHealth(benchmark::State& state) {
  get_repeatedly(state, "/api/health", false);
}
BENCHMARK(BM_GuardedMe)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UnguardedHealth)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
