// The server's start-up time, idle memory and health throughput.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/running_server.hpp"
#include "bench/support/server_process.hpp"

namespace {

namespace bench = market::bench;

// Process start until /api/health answers, on a fresh data folder each time; the idle
// resident memory is read once the server is healthy.
void BM_StartUntilHealthy(benchmark::State& state) {
  long rss_kib = 0;
  for (auto _ : state) {
    const auto folder = bench::fresh_folder();
    const int port = bench::free_port();
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = bench::start_server(folder, port);
    while (!bench::healthy(port)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    rss_kib = bench::resident_kib(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(folder);
  }
  state.counters["idle_rss_MiB"] = static_cast<double>(rss_kib) / 1024.0;
}
BENCHMARK(BM_StartUntilHealthy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// GET /api/health over keep-alive connections, one client per benchmark thread.
void BM_HealthKeepAlive(benchmark::State& state) {
  // Static so that all benchmark threads see the one server that thread 0 creates and later
  // deletes.
  static bench::RunningServer* server = nullptr;
  if (state.thread_index() == 0) server = new bench::RunningServer();
  // Other threads wait for the server at the first iteration's barrier.
  std::unique_ptr<httplib::Client> client;
  for (auto _ : state) {
    // The client is made inside the loop because server may still be null before the first
    // iteration. Later iterations reuse it and its connection.
    if (!client) {
      client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
      client->set_keep_alive(true);
    }
    auto reply = client->Get("/api/health");
    if (!reply || reply->status != 200) state.SkipWithError("health request failed");
  }
  state.SetItemsProcessed(state.iterations());
  client.reset();
  if (state.thread_index() == 0) {
    delete server;
    server = nullptr;
  }
}
// Wall time is used because a thread mostly waits for replies, which costs it little CPU time.
BENCHMARK(BM_HealthKeepAlive)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
