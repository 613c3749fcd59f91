// Oversize bodies sent to the real server process leave its resident memory where it was.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/kasa/support/loopback.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/raw_connection.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::app {
namespace {

using std::chrono::seconds;

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

bool healthy(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1);
  auto reply = client.Get("/api/health");
  return reply && reply->status == 200;
}

TEST(ServerMemory, ManyOversizeBodiesLeaveResidentMemoryBounded) {
  test::TempDir data;
  const int port = test::free_port_range(1);
  std::map<std::string, std::string> env = {
      {"MARKET_MODE", "local"}, {"MARKET_DATA_DIR", data.str()}, {"PORT", std::to_string(port)}};
  test::pass_sanitizer_options(env);
  // Memory freed is held back under AddressSanitizer; what is measured here is memory kept.
  env["ASAN_OPTIONS"] +=
      env["ASAN_OPTIONS"].empty() ? "quarantine_size_mb=0" : ":quarantine_size_mb=0";
  test::Child server({MARKET_SERVER_BINARY}, env);
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (!healthy(port)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the server did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const long before = resident_kib(server.pid());

  // A client that sends its whole 64 MiB array however early the server answers, half of them
  // with a declared length and half chunked.
  constexpr std::size_t BODY = 64 * 1024 * 1024;
  std::string array = "[";
  while (array.size() < BODY - 3) array += "0,";
  array += "0]";
  array.resize(BODY, ' ');
  for (int i = 0; i < 50; ++i) {
    test::RawConnection connection(port);
    const bool chunked = i % 2 == 1;
    connection.send(std::string("POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                    "Content-Type: application/json\r\n" +
                    (chunked ? "Transfer-Encoding: chunked\r\n"
                             : "Content-Length: " + std::to_string(BODY) + "\r\n") +
                    "\r\n");
    if (chunked) {
      connection.send_chunked(array);
    } else {
      connection.send(array);
    }
    const std::string reply = connection.read_until_closed(seconds(60));
    EXPECT_EQ(test::raw_status(reply), 413) << "request " << i << ": " << reply.substr(0, 200);
  }
  ASSERT_TRUE(healthy(port));
  const long after = resident_kib(server.pid());
  // Far less than one body: nothing of the refused bodies was kept.
  EXPECT_LT(after - before, 32 * 1024) << "resident KiB before " << before << ", after " << after;
}

}  // namespace
}  // namespace market::app
