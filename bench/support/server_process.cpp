/*
 * Launches the server binary as a child process and observes it from outside, through its health
 * endpoint and its /proc status file. seconds_until_healthy() ties the parts together: it picks a
 * port, starts the child, polls until it answers, then stops it. A caller of start_server() owns
 * the returned pid and has to stop and reap the child itself.
 */
#include "bench/support/server_process.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace market::bench {

int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  // Binding to port 0 made the kernel choose; getsockname reads the choice back and must run
  // before the socket is closed.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

pid_t start_server(const std::filesystem::path& data_dir, int port,
                   const std::map<std::string, std::string>& environment) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("MARKET_MODE", "local", 1);
    setenv("MARKET_DATA_DIR", data_dir.c_str(), 1);
    setenv("PORT", std::to_string(port).c_str(), 1);
    // Applied last and with overwriting on, so an entry of `environment` wins over the three
    // defaults above.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(MARKET_SERVER_BINARY, MARKET_SERVER_BINARY, nullptr);
    // Reached only if execl failed. _exit ends the child without running the exit handlers or
    // flushing the stdio buffers it inherited from the parent.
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

namespace {

// A "Name:   123 kB" line of the process's status file, in KiB.
long status_kib(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // For "VmRSS:   12345 kB" the rest after the name is "   12345 kB"; stol skips the blanks and
    // stops at the unit, giving 12345.
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  }
  return -1;
}

}  // namespace

long resident_kib(pid_t pid) {
  return status_kib(pid, "VmRSS:");
}

long peak_resident_kib(pid_t pid) {
  return status_kib(pid, "VmHWM:");
}

double seconds_until_healthy(const std::filesystem::path& data_dir) {
  const int port = free_port();
  // Taken before the fork, so creating the process counts; the polling pause adds about a
  // millisecond of granularity.
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = start_server(data_dir, port);
  while (!healthy(port)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto end = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return std::chrono::duration<double>(end - begin).count();
}

}  // namespace market::bench
