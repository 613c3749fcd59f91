/*
 * Runs the server as a child process and polls its health route, with the folder and port fixed at
 * construction so that a kill and a new start bring the server back on the same data and address.
 */
#include "tests/reliability/shop_process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/kasa/support/loopback.hpp"

namespace market::test {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

ShopProcess::ShopProcess() : port_(free_port_range(1)) {}

void ShopProcess::start() {
  process_ = start_market_server(data_.path(), port_, output_file());
  const auto deadline = Clock::now() + seconds(120);
  while (!healthy()) {
    ASSERT_LT(Clock::now(), deadline) << "the server did not start";
    // Ends the wait as soon as the child has exited, which would otherwise poll a dead server for
    // the full 120 seconds.
    ASSERT_FALSE(process_->ended()) << "the server ended at start-up";
    std::this_thread::sleep_for(milliseconds(50));
  }
}

void ShopProcess::kill() {
  if (process_) process_->kill();
}

std::unique_ptr<httplib::Client> ShopProcess::client() const {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
  client->set_connection_timeout(5);
  client->set_read_timeout(60);
  client->set_write_timeout(60);
  return client;
}

bool ShopProcess::healthy() const {
  httplib::Client probe("127.0.0.1", port_);
  probe.set_connection_timeout(1);
  const auto reply = probe.Get("/api/health");
  return reply && reply->status == 200;
}

}  // namespace market::test
