// The server's start-up time, idle memory and health throughput.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/running_server.hpp"

namespace {

namespace bench = market::bench;

int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

pid_t start_server(const std::filesystem::path& data_dir, int port) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("MARKET_MODE", "local", 1);
    setenv("MARKET_DATA_DIR", data_dir.c_str(), 1);
    setenv("PORT", std::to_string(port).c_str(), 1);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(MARKET_SERVER_BINARY, MARKET_SERVER_BINARY, nullptr);
    _exit(127);
  }
  return pid;
}

bool healthy(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(0, 50'000);
  auto reply = client.Get("/api/health");
  return reply && reply->status == 200;
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Process start until /api/health answers, on a fresh data folder each time; the idle
// resident memory is read once the server is healthy.
void BM_StartUntilHealthy(benchmark::State& state) {
  long rss_kib = 0;
  for (auto _ : state) {
    const auto folder = bench::fresh_folder();
    const int port = free_port();
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = start_server(folder, port);
    while (!healthy(port)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    rss_kib = resident_kib(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(folder);
  }
  state.counters["idle_rss_MiB"] = static_cast<double>(rss_kib) / 1024.0;
}
BENCHMARK(BM_StartUntilHealthy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// GET /api/health over keep-alive connections, one client per benchmark thread.
void BM_HealthKeepAlive(benchmark::State& state) {
  static bench::RunningServer* server = nullptr;
  if (state.thread_index() == 0) server = new bench::RunningServer();
  // Other threads wait for the server at the first iteration's barrier.
  std::unique_ptr<httplib::Client> client;
  for (auto _ : state) {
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
BENCHMARK(BM_HealthKeepAlive)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
